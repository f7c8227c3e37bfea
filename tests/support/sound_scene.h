#pragma once

#include <string>

#include "feedback/sound_control.h"
#include "platform/audio_source.h"
#include "platform/world.h"

namespace mf::test {

// Clips named like the game's, for scenes built in tests.
struct TestClips {
    AudioClip click{"click", 0.12f};
    AudioClip coin{"coin", 0.4f};
    AudioClip merge{"merge", 0.5f};
    AudioClip spawn{"spawn", 0.3f};
};

inline TestClips& Clips() {
    static TestClips clips;
    return clips;
}

// A sound player with `players` audio players as its children, inside a build scope so that
// its creation step sees them.
inline SoundControl& MakeSoundControl(World& world, int players) {
    World::BuildScope scope(world);
    SceneObject& object = world.CreateObject("SoundControl");
    SoundControl& sound = object.AddComponent<SoundControl>();
    for (int i = 0; i < players; ++i) {
        SceneObject& child = world.CreateObject("player" + std::to_string(i), &object);
        sound.sound_sources.emplace_back(child.AddComponent<AudioSource>());
    }
    sound.click = &Clips().click;
    sound.coin = &Clips().coin;
    sound.merge = &Clips().merge;
    sound.spawn = &Clips().spawn;
    return sound;
}

}  // namespace mf::test
