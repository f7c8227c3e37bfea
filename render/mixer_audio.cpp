/*
 * Plays effects and one music loop through SDL_mixer, and hands requests to a record first, so the
 * record reads the same with or without a device. An effect goes from its source to a cached chunk
 * to a free channel, and channel_sources_ remembers which source that channel follows. Update, run
 * once a frame, copies volumes from those sources and stops clips whose source is gone. What the
 * music should be lives in the record, with music_ as the mixer's side of it, so a late Open can
 * start a loop asked for earlier.
 */
#include "render/mixer_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/log.h"

namespace mf {

MixerAudio::MixerAudio(std::string sounds_folder, bool open_now)
    : folder_(std::move(sounds_folder)), channel_sources_(kChannels) {
    loaded_.reserve(64);
    if (open_now) Open();
}

bool MixerAudio::Open() {
    // One try for the object's life: after a failure, later calls return false without asking SDL
    // or logging again.
    if (open_ || tried_) return open_;
    tried_ = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log::Warning("no audio device ({}): the game runs silent", SDL_GetError());
        return false;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log::Warning("no audio device ({}): the game runs silent", Mix_GetError());
        // open_ stays false on this path and the destructor then does nothing, so the subsystem is
        // given back here.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(kChannels);
    // The music is OGG: Debian's SDL_mixer decodes it with libvorbisfile, the browser's with
    // the stb_vorbis it carries. Without a decoder the game plays on without music.
    if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0)
        log::Warning("no OGG decoder ({}): the game plays without music", Mix_GetError());
    open_ = true;
    // The loop the game asked for while there was no device starts now.
    if (!record_.music().clip.empty()) {
        StartMusic(std::string(record_.music().clip));
        DuckMusic(false);
    }
    return true;
}

MixerAudio::~MixerAudio() {
    if (!open_) return;
    // Sound stops before its data is freed, and the chunks are freed before the device closes.
    StopMusic();
    Mix_HaltChannel(-1);
    for (Loaded& clip : loaded_)
        if (clip.chunk) Mix_FreeChunk(clip.chunk);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerAudio::PlayOneShot(const AudioSource& source, const AudioClip& clip) {
    record_.PlayOneShot(source, clip);
    if (!open_) return;
    Mix_Chunk* chunk = Chunk(clip.name);
    if (!chunk) return;
    // Every channel busy: this one effect is not heard, as a phone drops a voice.
    const int channel = Mix_PlayChannel(-1, chunk, 0);
    // SDL_mixer answers -1 when no channel is free.
    if (channel < 0 || channel >= kChannels) return;
    Mix_Volume(channel, MixerVolume(source));
    channel_sources_[static_cast<std::size_t>(channel)] = Ref<const AudioSource>(&source);
}

void MixerAudio::SetMusic(const AudioClip* loop, float volume) {
    // Read before the record changes: a different count afterwards means a new loop.
    const int64_t starts = record_.music().starts;
    record_.SetMusic(loop, volume);
    if (!open_) return;
    if (loop == nullptr) {
        StopMusic();
        return;
    }
    // The record says whether this is a new loop or the one that plays on.
    if (record_.music().starts != starts || music_ == nullptr) StartMusic(loop->name);
    DuckMusic(false);
}

void MixerAudio::StartMusic(const std::string& name) {
    StopMusic();
    // Tested after StopMusic, so the previous loop ends even when the new one is known to fail.
    if (failed_music_ == name) return;
    const std::string path = folder_ + "/" + name + ".ogg";
    music_ = Mix_LoadMUS(path.c_str());
    if (music_ == nullptr || Mix_PlayMusic(music_, -1) != 0) {
        log::Warning("cannot play the music {}: {}", path, Mix_GetError());
        // Frees a loop that loaded but would not play; after a failed load there is nothing to
        // free.
        StopMusic();
        failed_music_ = name;
        return;
    }
    // A loop started under an ad is paused at once and waits for HoldMusicForAd(false).
    if (record_.music().held_for_ad) Mix_PauseMusic();
}

void MixerAudio::HoldMusicForAd(bool held) {
    if (held == record_.music().held_for_ad) return;
    record_.HoldMusicForAd(held);
    if (!open_ || music_ == nullptr) return;
    if (held)
        Mix_PauseMusic();
    else
        Mix_ResumeMusic();
}

bool MixerAudio::MusicPlaying() const {
    // SDL_mixer counts paused music as playing, hence the separate pause test.
    return open_ && music_ != nullptr && Mix_PlayingMusic() != 0 && Mix_PausedMusic() == 0;
}

int MixerAudio::MusicVolume() const {
    if (!open_ || music_ == nullptr) return -1;
    return Mix_VolumeMusic(-1);
}

void MixerAudio::StopMusic() {
    if (music_ == nullptr) return;
    Mix_HaltMusic();
    Mix_FreeMusic(music_);
    music_ = nullptr;
    // With no last volume to glide from, the next DuckMusic sets its level in one go.
    music_volume_ = -1;
}

void MixerAudio::DuckMusic(bool glide) {
    if (music_ == nullptr) return;
    // An effect at volume 0, such as a muted one, does not duck the music. For music at full
    // volume the ducked goal is 0.6 * 128 = 76.8, rounded to 77; gliding from 128 by 6 a frame
    // (122, 116, ...) reaches it on the ninth frame.
    bool effects = false;
    for (int channel = 0; channel < kChannels && !effects; ++channel)
        effects = Mix_Playing(channel) != 0 && Mix_Volume(channel, -1) > 0;
    const float volume = record_.music().volume * (effects ? kDuckedMusic : 1.0f);
    int mixer_volume = MixerVolume(volume);
    // A step of a few units a frame: a sudden drop of the whole stream would click.
    if (glide && music_volume_ >= 0)
        mixer_volume =
            std::clamp(mixer_volume, music_volume_ - kDuckStep, music_volume_ + kDuckStep);
    if (mixer_volume == music_volume_) return;
    Mix_VolumeMusic(mixer_volume);
    music_volume_ = mixer_volume;
}

void MixerAudio::Update() {
    if (!open_) return;
    for (int channel = 0; channel < kChannels; ++channel) {
        Ref<const AudioSource>& playing = channel_sources_[static_cast<std::size_t>(channel)];
        if (!Mix_Playing(channel)) {
            // Forgets the source of a finished clip, so that ChannelOf no longer reports this
            // channel.
            playing.Reset();
            continue;
        }
        if (const AudioSource* source = playing.get()) {
            Mix_Volume(channel, MixerVolume(*source));
        } else {
            Mix_HaltChannel(channel);
            playing.Reset();
        }
    }
    DuckMusic(true);
}

int MixerAudio::ChannelVolume(int channel) const {
    if (!open_ || channel < 0 || channel >= kChannels || !Mix_Playing(channel)) return -1;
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
    const std::string path = folder_ + "/" + std::string(name) + ".ogg";
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) log::Warning("cannot play {}: {}", path, Mix_GetError());
    // Stored even when null, so a file that failed is not opened again at every play.
    loaded_.push_back({std::string(name), chunk});
    return chunk;
}

int MixerAudio::MixerVolume(const AudioSource& source) {
    return source.mute ? 0 : MixerVolume(source.volume);
}

// Maps 0..1 onto the mixer's 0..128 and clamps what lies outside: 0.5 gives 64.
int MixerAudio::MixerVolume(float volume) {
    if (!(volume > 0)) return 0;  // NaN reads as silence
    if (volume >= 1) return MIX_MAX_VOLUME;
    return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME));
}

}  // namespace mf
