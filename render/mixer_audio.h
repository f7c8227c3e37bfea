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
typedef struct _Mix_Music Mix_Music;

namespace mf {

// The window's audio output: plays each clip from <sounds folder>/<clip name>.ogg on SDL_mixer
// at its source's volume and mute, and records what played as the headless host does, so
// scripts read the same record in both hosts. Without an audio device it stays silent (one
// log line) and still records.
//
// The music loop, <sounds folder>/<name>.ogg, is SDL_mixer's music stream (Mix_Music), not a
// chunk: it is decoded a little at a time as it plays (a minute decoded at once would be
// about 10 MB of samples, a burden on a phone and in the browser's memory), it pauses and
// resumes where it was, it loops by itself, and it takes none of the effects' channels. It
// is ducked while effects sound, so that they stay clear over it.
class MixerAudio final : public AudioOutput {
public:
    static constexpr int kChannels = 32;

    // `open_now` false: the device waits for Open(). The page opens it on the player's first
    // touch, since a browser gives a page no sound before one, and opening it is one of the
    // longest stalls of the start.
    explicit MixerAudio(std::string sounds_folder, bool open_now = true);
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    // Opens the device, once: the music the game has asked for meanwhile starts. False when
    // no device opens (said once in the log); the record is kept either way.
    bool Open();

    void PlayOneShot(const AudioSource& source, const AudioClip& clip) override;
    void SetMusic(const AudioClip* loop, float volume) override;
    // Whether a full-screen ad is up now: the music pauses under it, and resumes after.
    void HoldMusicForAd(bool held);

    // The share of the music's volume left while an effect sounds.
    static constexpr float kDuckedMusic = 0.6f;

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
    // The music as the mixer has it: loaded and playing (not paused), and its volume (0..128,
    // -1 while no loop is loaded).
    bool MusicLoaded() const { return music_ != nullptr; }
    bool MusicPlaying() const;
    int MusicVolume() const;

private:
    struct Loaded {
        std::string name;
        Mix_Chunk* chunk = nullptr;  // nullptr: the file could not be read (said once)
    };

    Mix_Chunk* Chunk(std::string_view name);
    static int MixerVolume(const AudioSource& source);
    static int MixerVolume(float volume);
    void StartMusic(const std::string& name);
    void StopMusic();
    // The music's volume for now: its own, ducked while any effect sounds; `glide` moves it
    // there by at most kDuckStep, a frame's step.
    void DuckMusic(bool glide);
    static constexpr int kDuckStep = 6;

    std::string folder_;
    bool open_ = false;
    bool tried_ = false;  // Open() has run
    RecordedAudio record_;
    // A few dozen clips at most: a search by name beats a map and allocates nothing.
    std::vector<Loaded> loaded_;
    std::vector<Ref<const AudioSource>> channel_sources_;
    Mix_Music* music_ = nullptr;
    // The name of a loop that could not be read, so that it is said once, not every scene.
    std::string failed_music_;
    int music_volume_ = -1;  // what the mixer was last given
};

}  // namespace mf
