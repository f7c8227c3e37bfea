// The window's sound on SDL_mixer, with the dummy audio driver that ctest sets: it plays in
// real time without a sound card.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/audio_source.h"
#include "platform/scene_object.h"
#include "platform/world.h"
#include "render/mixer_audio.h"

namespace mf {
namespace {

const AudioClip kWin{"win", 1.5f};  // the longest clip: still playing while a test looks
const AudioClip kMusic{"music", 60.952f};

std::string Sounds() {
    return std::string(MF_CONTENT_DIR) + "/sounds";
}

// A world with one audio player, sending to the mixer.
struct Player {
    explicit Player(MixerAudio& audio) { world.services().Provide<AudioOutput>(&audio); }
    World world;
    SceneObject& object = world.CreateObject("player");
    AudioSource& source = object.AddComponent<AudioSource>();
};

// A playing clip follows its source: each frame's update gives the channel the source's
// volume and mute as they are then, not as they were when it started.
TEST(MixerAudio, APlayingClipFollowsItsSourcesVolumeAndMute) {
    MixerAudio audio(Sounds());
    ASSERT_TRUE(audio.audible()) << "the dummy audio driver should open";
    Player player(audio);
    player.source.volume = 0.5f;
    player.source.PlayOneShot(kWin);
    const int channel = audio.ChannelOf(player.source);
    ASSERT_GE(channel, 0);
    EXPECT_EQ(audio.ChannelVolume(channel), 64);

    struct Change {
        float volume;
        bool mute;
        int mixer_volume;
    };
    const Change changes[] = {
        {0.25f, false, 32}, {0.25f, true, 0}, {1, false, 128}, {3, false, 128}, {-1, false, 0}};
    for (const Change& change : changes) {
        player.source.volume = change.volume;
        player.source.mute = change.mute;
        audio.Update();
        EXPECT_EQ(audio.ChannelVolume(channel), change.mixer_volume)
            << "volume " << change.volume << (change.mute ? ", muted" : "");
    }
}

TEST(MixerAudio, AClipWhoseSourceIsGoneStopsWithIt) {
    MixerAudio audio(Sounds());
    ASSERT_TRUE(audio.audible());
    Player player(audio);
    SceneObject& other = player.world.CreateObject("other");
    AudioSource& staying = other.AddComponent<AudioSource>();
    player.source.PlayOneShot(kWin);
    staying.PlayOneShot(kWin);
    const int going = audio.ChannelOf(player.source);
    const int kept = audio.ChannelOf(staying);
    ASSERT_GE(going, 0);
    ASSERT_GE(kept, 0);
    ASSERT_NE(going, kept);

    player.object.Destroy();
    player.world.Step(1.0f / 60);  // destruction takes effect at the end of the frame
    audio.Update();
    EXPECT_EQ(audio.ChannelVolume(going), -1);
    EXPECT_EQ(audio.ChannelVolume(kept), 128);
}

// What played is recorded as the headless host records it, heard or not: a missing file or
// no audio device at all makes a clip silent, never a failure.
TEST(MixerAudio, EveryClipIsRecordedWhetherOrNotItCanBeHeard) {
    struct Case {
        const char* what;
        const char* driver;  // nullptr: the driver ctest sets
        AudioClip clip;
        bool audible;
        bool plays;
    };
    const Case cases[] = {
        {"a clip that plays", nullptr, kWin, true, true},
        {"a clip without a file", nullptr, {"no_such_clip", 1}, true, false},
        {"no audio device", "no_such_driver", kWin, false, false},
    };
    const char* ctest_driver = std::getenv("SDL_AUDIODRIVER");
    const std::string restore = ctest_driver ? ctest_driver : "";
    for (const Case& c : cases) {
        if (c.driver) setenv("SDL_AUDIODRIVER", c.driver, 1);
        {
            MixerAudio audio(Sounds());
            EXPECT_EQ(audio.audible(), c.audible) << c.what;
            Player player(audio);
            player.source.volume = 0.75f;
            player.source.mute = true;
            player.source.PlayOneShot(c.clip);
            player.source.PlayOneShot(c.clip);  // a second try of a missing file stays quiet
            EXPECT_EQ(audio.ChannelOf(player.source) >= 0, c.plays) << c.what;
            ASSERT_EQ(audio.record().played().size(), 2u) << c.what;
            const RecordedAudio::Played& played = audio.record().played()[0];
            EXPECT_EQ(played.clip, c.clip.name) << c.what;
            EXPECT_EQ(played.volume, 0.75f) << c.what;
            EXPECT_TRUE(played.muted) << c.what;
        }
        if (ctest_driver)
            setenv("SDL_AUDIODRIVER", restore.c_str(), 1);
        else
            unsetenv("SDL_AUDIODRIVER");
    }
}

// The shipped loop goes through SDL_mixer's own OGG decoder as a music stream: it plays,
// waits under an ad where it was, keeps playing when a new scene asks for it again, and stops.
TEST(MixerAudio, TheMusicLoopPlaysFromItsOggPausesUnderAnAdAndStops) {
    MixerAudio audio(Sounds());
    ASSERT_TRUE(audio.audible());
    audio.SetMusic(&kMusic, 0.5f);
    ASSERT_TRUE(audio.MusicLoaded()) << "content/sounds/music.ogg through Mix_LoadMUS";
    EXPECT_TRUE(audio.MusicPlaying());
    EXPECT_EQ(audio.MusicVolume(), 64);

    audio.SetMusic(&kMusic, 0.25f);  // a new scene asks again
    EXPECT_TRUE(audio.MusicPlaying());
    EXPECT_EQ(audio.MusicVolume(), 32);
    EXPECT_EQ(audio.record().music().starts, 1) << "the same loop plays on";

    audio.HoldMusicForAd(true);
    EXPECT_TRUE(audio.MusicLoaded());
    EXPECT_FALSE(audio.MusicPlaying());
    EXPECT_EQ(audio.record().music().why(), "ad");
    audio.HoldMusicForAd(false);
    EXPECT_TRUE(audio.MusicPlaying());
    EXPECT_EQ(audio.record().music().starts, 1);

    audio.SetMusic(nullptr, 0.25f);
    EXPECT_FALSE(audio.MusicLoaded());
    EXPECT_EQ(audio.MusicVolume(), -1);
    EXPECT_EQ(audio.record().music().why(), "off");
}

// Under an ad from its start: the loop loads paused and sounds only once the ad is gone.
TEST(MixerAudio, MusicAskedForUnderAnAdWaitsForItsEnd) {
    MixerAudio audio(Sounds());
    ASSERT_TRUE(audio.audible());
    audio.HoldMusicForAd(true);
    audio.SetMusic(&kMusic, 0.5f);
    EXPECT_TRUE(audio.MusicLoaded());
    EXPECT_FALSE(audio.MusicPlaying());
    audio.HoldMusicForAd(false);
    EXPECT_TRUE(audio.MusicPlaying());
}

// While an effect sounds the music glides down to its ducked share, a few steps a frame, and
// back up once no effect sounds (a muted one counts as silent).
TEST(MixerAudio, TheMusicDucksWhileAnEffectSounds) {
    MixerAudio audio(Sounds());
    ASSERT_TRUE(audio.audible());
    Player player(audio);
    audio.SetMusic(&kMusic, 0.5f);
    ASSERT_EQ(audio.MusicVolume(), 64);
    const int ducked = static_cast<int>(std::lround(0.5f * MixerAudio::kDuckedMusic * 128));

    player.source.PlayOneShot(kWin);
    audio.Update();
    EXPECT_GT(audio.MusicVolume(), ducked) << "no sudden drop";
    EXPECT_LT(audio.MusicVolume(), 64);
    for (int frame = 0; frame < 30; ++frame) audio.Update();
    EXPECT_EQ(audio.MusicVolume(), ducked);

    player.source.mute = true;
    for (int frame = 0; frame < 30; ++frame) audio.Update();
    EXPECT_EQ(audio.MusicVolume(), 64);
}

// A device opened later (the page's, on the first touch): what the game asked for before
// then is in the record and not heard, and the loop starts with the device, at its volume, or
// paused when an ad holds it. Opening again keeps the one device.
TEST(MixerAudio, ADeviceOpenedLaterStartsTheLoopAskedForMeanwhile) {
    struct Case {
        const char* what;
        bool under_ad;
        bool playing;
    };
    for (const Case& c : {Case{"no ad", false, true}, Case{"under an ad", true, false}}) {
        MixerAudio audio(Sounds(), /*open_now=*/false);
        EXPECT_FALSE(audio.audible()) << c.what;
        Player player(audio);
        player.source.PlayOneShot(kWin);
        EXPECT_EQ(audio.ChannelOf(player.source), -1) << c.what;
        audio.HoldMusicForAd(c.under_ad);
        audio.SetMusic(&kMusic, 0.5f);
        EXPECT_FALSE(audio.MusicLoaded()) << c.what;
        EXPECT_EQ(audio.record().music().clip, "music") << c.what;

        ASSERT_TRUE(audio.Open()) << c.what << ": the dummy audio driver should open";
        EXPECT_TRUE(audio.audible()) << c.what;
        EXPECT_TRUE(audio.MusicLoaded()) << c.what;
        EXPECT_EQ(audio.MusicPlaying(), c.playing) << c.what;
        EXPECT_EQ(audio.MusicVolume(), 64) << c.what;
        EXPECT_TRUE(audio.Open()) << c.what;
        EXPECT_EQ(audio.record().music().starts, 1) << c.what << ": one start of the loop";
    }
}

// No asked loop: the device opens silent, and the next loop asked for plays.
TEST(MixerAudio, ADeviceOpenedLaterWithoutALoopStaysSilentUntilAsked) {
    MixerAudio audio(Sounds(), /*open_now=*/false);
    ASSERT_TRUE(audio.Open());
    EXPECT_FALSE(audio.MusicLoaded());
    audio.SetMusic(&kMusic, 0.25f);
    EXPECT_TRUE(audio.MusicPlaying());
    EXPECT_EQ(audio.MusicVolume(), 32);
}

TEST(MixerAudio, AMissingLoopIsSilentAndSaidOnce) {
    MixerAudio audio(Sounds());
    ASSERT_TRUE(audio.audible());
    const AudioClip missing{"no_such_music", 60};
    audio.SetMusic(&missing, 0.5f);
    audio.SetMusic(&missing, 0.5f);
    EXPECT_FALSE(audio.MusicLoaded());
    EXPECT_EQ(audio.record().music().clip, "no_such_music") << "the record keeps what was asked";
    audio.SetMusic(&kMusic, 0.5f);
    EXPECT_TRUE(audio.MusicPlaying()) << "another loop still plays";
}

}  // namespace
}  // namespace mf
