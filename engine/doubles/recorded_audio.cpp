#include "engine/doubles/recorded_audio.h"

#include "platform/audio_source.h"
#include "platform/world.h"

namespace mf {

void RecordedAudio::PlayOneShot(const AudioSource& source, const AudioClip& clip) {
    if (played_.size() == kKept) {
        // Within the capacity reserved: dropping never reallocates.
        played_.erase(played_.begin(), played_.begin() + kKept / 2);
        dropped_ += kKept / 2;
    }
    played_.push_back({clip.name, source.volume, source.mute, source.world().time().frame(),
                       source.slot_index()});
}

}  // namespace mf
