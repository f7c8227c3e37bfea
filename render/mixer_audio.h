#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/doubles/recorded_audio.h"
#include "platform/audio.h"
#include "platform/audio_source.h"
#include "platform/ref.h"

struct Mix_Chunk;

namespace mf {

// The window's audio output: plays each clip from <sounds folder>/<clip name>.wav on SDL_mixer
// at its source's volume and mute, and records what played as the headless host does, so
// scripts read the same record in both hosts. Without an audio device it stays silent (one
// log line) and still records.
class MixerAudio final : public AudioOutput {
public:
    static constexpr int kChannels = 32;

    explicit MixerAudio(std::string sounds_folder);
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    void PlayOneShot(const AudioSource& source, const AudioClip& clip) override;

    // Once a frame: every playing clip takes its source's volume and mute as they are now;
    // a clip whose source is gone stops with it.
    void Update();

    // False when no device opened: nothing is heard.
    bool audible() const { return open_; }
    const RecordedAudio& record() const { return record_; }
    // The channel's volume as the mixer has it (0..128), or -1 when it plays nothing.
    int ChannelVolume(int channel) const;
    // The channel the source's last clip plays on, or -1.
    int ChannelOf(const AudioSource& source) const;

private:
    struct Loaded {
        std::string name;
        Mix_Chunk* chunk = nullptr;  // nullptr: the file could not be read (said once)
    };

    Mix_Chunk* Chunk(std::string_view name);
    static int MixerVolume(const AudioSource& source);

    std::string folder_;
    bool open_ = false;
    RecordedAudio record_;
    // A few dozen clips at most: a search by name beats a map and allocates nothing.
    std::vector<Loaded> loaded_;
    std::vector<Ref<const AudioSource>> channel_sources_;
};

}  // namespace mf
