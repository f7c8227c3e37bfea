#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/audio.h"

namespace mf {

// The headless host's audio output: every clip played, in order, with the player's volume and
// mute at the moment it started. A record names its clip without copying the name (clips live
// as long as the content that holds them), so a sound played costs no allocation.
class RecordedAudio : public AudioOutput {
public:
    struct Played {
        std::string_view clip;
        float volume = 1;
        bool muted = false;
        int64_t frame = 0;
        uint32_t source = 0;  // the player's handle slot, to tell players apart
    };

    RecordedAudio() { played_.reserve(256); }
    void PlayOneShot(const AudioSource& source, const AudioClip& clip) override;

    const std::vector<Played>& played() const { return played_; }
    void Clear() { played_.clear(); }

private:
    std::vector<Played> played_;
};

}  // namespace mf
