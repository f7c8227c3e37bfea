#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio.h"

namespace mf {

// The headless host's audio output: every clip played, in order, with the player's volume and
// mute at the moment it started. A record names its clip without copying the name (clips live
// as long as the content that holds them), so a sound played costs no allocation. A session
// plays sounds without end: past kKept records the older half is dropped, and total() still
// counts every clip, so that readers can tell what is new since they last looked.
class RecordedAudio : public AudioOutput {
public:
    struct Played {
        std::string_view clip;
        float volume = 1;
        bool muted = false;
        int64_t frame = 0;
        uint32_t source = 0;  // the player's handle slot, to tell players apart
    };

    static constexpr std::size_t kKept = 4096;

    // The background music as the host has it.
    struct Music {
        std::string clip;  // the loop asked for; empty: silence asked, or nothing asked yet
        float volume = 0;
        bool asked = false;        // the game has set the music at least once
        bool held_for_ad = false;  // a full-screen ad is up: the loop waits where it is
        int64_t starts = 0;        // how often the loop began from its start
        bool playing() const { return !clip.empty() && !held_for_ad; }
        // "on", "ad" (paused under an ad), "off" (the game asked for silence: the music
        // setting is off) or "not_started" (no scene has asked yet).
        std::string_view why() const;
    };

    RecordedAudio() { played_.reserve(kKept); }
    void PlayOneShot(const AudioSource& source, const AudioClip& clip) override;
    void SetMusic(const AudioClip* loop, float volume) override;
    // The host's: whether a full-screen ad is up now. The music pauses under it and resumes
    // where it was.
    void HoldMusicForAd(bool held) { music_.held_for_ad = held; }
    const Music& music() const { return music_; }

    // The records kept, oldest first: the clips played after the first dropped().
    const std::vector<Played>& played() const { return played_; }
    std::size_t dropped() const { return dropped_; }
    // Every clip played since the start (or the last Clear).
    std::size_t total() const { return dropped_ + played_.size(); }
    void Clear() {
        played_.clear();
        dropped_ = 0;
    }

private:
    std::vector<Played> played_;
    std::size_t dropped_ = 0;
    Music music_;
};

}  // namespace mf
