#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audio.h"
#include "platform/audio_source.h"
#include "platform/component.h"
#include "platform/ref.h"

namespace mf {

// The scene's sound effects: a fixed set of players used in strict rotation, so up to that
// many effects overlap without cutting each other, and the clip of every effect.
class SoundControl : public Component {
public:
    static inline Ref<SoundControl> instance;

    std::vector<Ref<AudioSource>> sound_sources;
    // The same players in rotation order; the head is at queue_head.
    std::vector<Ref<AudioSource>> queue_sources;

    const AudioClip* click = nullptr;
    const AudioClip* spawn = nullptr;
    const AudioClip* fireball = nullptr;
    const AudioClip* takedamage = nullptr;
    const AudioClip* takedamage_bowing = nullptr;
    const AudioClip* bowing = nullptr;
    const AudioClip* merge = nullptr;
    const AudioClip* drop = nullptr;
    const AudioClip* collect_coin = nullptr;
    const AudioClip* lose = nullptr;
    const AudioClip* win = nullptr;
    const AudioClip* coin = nullptr;
    const AudioClip* newlevel = nullptr;
    const AudioClip* reward_click = nullptr;
    const AudioClip* enemy_spawn = nullptr;
    const AudioClip* machine_destroy = nullptr;
    // One per tier value, e1 first.
    std::vector<const AudioClip*> animal_dies;
    std::vector<const AudioClip*> human_dies;
    // The background loop, set in the scene; nullptr for a scene without music.
    const AudioClip* music = nullptr;
    // Under the effects (0.2 to 1), which stay clear over it.
    float music_volume = 0.5f;

    // Plays the clip once on the next player at this volume; nothing while sound is off.
    void PlayShot(const AudioClip* clip, float volume);
    // One of the scene sound player's effects, by its field; silent when the scene has no
    // sound player.
    static void Play(const AudioClip* SoundControl::*clip, float volume) {
        if (SoundControl* sound = instance.get()) sound->PlayShot(sound->*clip, volume);
    }
    // Mutes every player while the stored sound setting is off.
    void ChangeSoundVolume();
    // Plays the music loop while the stored music setting is on (1, as the settings screen
    // shows it), and silences it while off. The loop is the host's, so a new scene's call
    // keeps it going where it is.
    void ChangeMusicVolume();

    // The tier's death clip, or nullptr for a tier outside the list.
    const AudioClip* AnimalDies(int tier_value) const;

protected:
    void OnCreate() override;

private:
    bool SoundOn() const;

    std::size_t queue_head_ = 0;
};

}  // namespace mf
