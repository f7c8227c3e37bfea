/*
 * Logs one-shot sounds in a bounded list and tracks the looped music as separate state.
 */
#include "engine/doubles/recorded_audio.h"

#include "platform/audio_source.h"
#include "platform/world.h"

namespace mf {

void RecordedAudio::PlayOneShot(const AudioSource& source, const AudioClip& clip) {
    if (played_.size() == kKept) {
        // Within the capacity reserved: dropping never reallocates.
        played_.erase(played_.begin(), played_.begin() + kKept / 2);
        // At 4096 records the older 2048 go and are counted here, which keeps total() unchanged.
        dropped_ += kKept / 2;
    }
    played_.push_back({clip.name, source.volume, source.mute, source.world().time().frame(),
                       source.slot_index()});
}

void RecordedAudio::SetMusic(const AudioClip* loop, float volume) {
    music_.asked = true;
    music_.volume = volume;
    if (loop == nullptr) {
        music_.clip.clear();
        return;
    }
    // The volume is already updated by now. After silence the clip is empty, so the same loop
    // counts as a new start.
    if (music_.clip == loop->name) return;  // the same loop plays on
    music_.clip = loop->name;
    ++music_.starts;
}

std::string_view RecordedAudio::Music::why() const {
    if (!asked) return "not_started";
    if (clip.empty()) return "off";
    return held_for_ad ? "ad" : "on";
}

}  // namespace mf
