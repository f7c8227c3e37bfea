/*
 * Plays short sounds through SDL_mixer and keeps each channel's volume tied to the source that
 * started it. PlayOneShot records the request, loads the clip on first use, starts it on a free
 * channel and notes the source for that channel. Update, called once a frame, reads those notes to
 * follow volume changes, stop orphaned sounds and clear finished channels. When no device opened,
 * only the recording happens.
 */
#include "render/mixer_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <utility>

#include "platform/log.h"

namespace mf {

// open_ turns true only after both SDL steps succeed, and every method that calls the mixer checks
// it first.
MixerAudio::MixerAudio(std::string sounds_folder)
    : folder_(std::move(sounds_folder)), channel_sources_(kChannels) {
    loaded_.reserve(64);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log::Warning("no audio device ({}): the game runs silent", SDL_GetError());
        return;
    }
    // A buffer of 1024 sample frames at 44100 Hz adds about 23 ms before a sound is heard.
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log::Warning("no audio device ({}): the game runs silent", Mix_GetError());
        // Gives back the subsystem started above, since the destructor does nothing when open_ is
        // false.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(kChannels);
    open_ = true;
}

MixerAudio::~MixerAudio() {
    if (!open_) return;
    // Channels stop before their chunks are freed, and the chunks are freed before the mixer
    // closes.
    Mix_HaltChannel(-1);
    for (Loaded& clip : loaded_)
        if (clip.chunk) Mix_FreeChunk(clip.chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerAudio::PlayOneShot(const AudioSource& source, const AudioClip& clip) {
    // Recorded before any early return, so a silent device, an unreadable file or a full mixer
    // leaves the record the same.
    record_.PlayOneShot(source, clip);
    if (!open_) return;
    Mix_Chunk* chunk = Chunk(clip.name);
    if (!chunk) return;
    // Every channel busy: this one effect is not heard, as a phone drops a voice.
    const int channel = Mix_PlayChannel(-1, chunk, 0);
    if (channel < 0 || channel >= kChannels) return;
    // A channel keeps the volume of whatever it played before, so it is set for each new clip.
    Mix_Volume(channel, MixerVolume(source));
    channel_sources_[static_cast<std::size_t>(channel)] = Ref<const AudioSource>(&source);
}

void MixerAudio::Update() {
    if (!open_) return;
    for (int channel = 0; channel < kChannels; ++channel) {
        Ref<const AudioSource>& playing = channel_sources_[static_cast<std::size_t>(channel)];
        // Clearing the finished channel's source keeps ChannelOf from reporting it after this
        // update.
        if (!Mix_Playing(channel)) {
            playing.Reset();
            continue;
        }
        // The reference yields null once the source is gone, which is how an orphaned clip is
        // noticed.
        if (const AudioSource* source = playing.get()) {
            Mix_Volume(channel, MixerVolume(*source));
        } else {
            Mix_HaltChannel(channel);
            playing.Reset();
        }
    }
}

int MixerAudio::ChannelVolume(int channel) const {
    if (!open_ || channel < 0 || channel >= kChannels || !Mix_Playing(channel)) return -1;
    // A volume of -1 asks SDL_mixer for the current value without changing it.
    return Mix_Volume(channel, -1);
}

int MixerAudio::ChannelOf(const AudioSource& source) const {
    for (int channel = 0; channel < kChannels; ++channel)
        if (channel_sources_[static_cast<std::size_t>(channel)] == &source) return channel;
    return -1;
}

Mix_Chunk* MixerAudio::Chunk(std::string_view name) {
    for (const Loaded& clip : loaded_)
        if (clip.name == name) return clip.chunk;
    const std::string path = folder_ + "/" + std::string(name) + ".wav";
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) log::Warning("cannot play {}: {}", path, Mix_GetError());
    // A failed load is stored as null too, so the file is not tried or logged again at each play.
    loaded_.push_back({std::string(name), chunk});
    return chunk;
}

// Maps 0..1 onto the mixer's 0..128, rounded and capped: 0.3 gives 38.4, so 38, and anything from
// 1 up gives 128.
int MixerAudio::MixerVolume(const AudioSource& source) {
    if (source.mute || !(source.volume > 0)) return 0;  // NaN reads as silence
    if (source.volume >= 1) return MIX_MAX_VOLUME;
    return static_cast<int>(std::lround(source.volume * MIX_MAX_VOLUME));
}

}  // namespace mf
