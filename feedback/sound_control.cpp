/*
 * Plays one-shot effects through a ring of audio sources and applies the stored sound and music
 * settings. OnCreate fills the ring that PlayShot steps through. PlayShot reads the sound setting
 * on each call, while mute flags and the music loop change only when their Change method runs.
 */
#include "feedback/sound_control.h"

#include <string_view>

#include "data/player_profile.h"
#include "platform/key_value_store.h"
#include "platform/scene_object.h"
#include "platform/world.h"

namespace mf {

void SoundControl::OnCreate() {
    if (instance && instance.get() != this) {
        object().Destroy();
        return;
    }
    instance = this;
    queue_sources = sound_sources;
    queue_head_ = 0;
}

bool SoundControl::SoundOn() const {
    // 1 on, 0 off; any other stored value counts as on.
    return PlayerProfile(world().services().Get<KeyValueStore>()).sound() != 0;
}

void SoundControl::PlayShot(const AudioClip* clip, float volume) {
    // The empty check also keeps the modulo below from dividing by zero.
    if (!SoundOn() || queue_sources.empty()) return;
    AudioSource* player = queue_sources[queue_head_].get();
    // Advances before the null checks, so a missing player costs one silent shot and never blocks
    // the rotation; three players go 0, 1, 2, 0.
    queue_head_ = (queue_head_ + 1) % queue_sources.size();
    // A missing clip or player is a scene fault: stay silent rather than stop the game.
    if (!player || !clip) return;
    player->volume = volume;
    player->PlayOneShot(*clip);
}

void SoundControl::ChangeSoundVolume() {
    bool mute = !SoundOn();
    for (const Ref<AudioSource>& source : sound_sources)
        if (AudioSource* player = source.get()) player->mute = mute;
}

void SoundControl::ChangeMusicVolume() {
    AudioOutput* output = world().services().Find<AudioOutput>();
    if (output == nullptr) return;
    // Only exactly 1 turns music on, unlike SoundOn: a stored 2 would give effects but no music.
    const bool on = PlayerProfile(world().services().Get<KeyValueStore>()).music() == 1;
    output->SetMusic(on ? music : nullptr, music_volume);
}

const AudioClip* SoundControl::AnimalDies(int tier_value) const {
    // With three clips, tiers 0 to 2 pass and 3 yields nullptr, which PlayShot treats as silence.
    if (tier_value < 0 || static_cast<std::size_t>(tier_value) >= animal_dies.size())
        return nullptr;
    return animal_dies[static_cast<std::size_t>(tier_value)];
}

}  // namespace mf
