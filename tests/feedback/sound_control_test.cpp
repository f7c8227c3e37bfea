/*
 * Checks how sound effects rotate through a pool of audio sources, how the stored sound setting
 * silences them, and that vibration requests stay off the device. The fixture boots a scene with
 * three sources and takes the controller from its static instance. Tests then call the controller
 * directly and read back what the host's audio recorded for each shot: clip, source, volume, frame
 * and mute state.
 */
#include "feedback/sound_control.h"

#include <gtest/gtest.h>

#include "engine/headless_host.h"
#include "engine/memory_store.h"
#include "feedback/vibration.h"
#include "tests/support/sound_scene.h"

namespace mf {
namespace {

class SoundEffects : public ::testing::Test {
protected:
    void SetUp() override {
        scenes.Register(0, "sound", [](World& world) { test::MakeSoundControl(world, 3); });
        host.world().services().Provide<KeyValueStore>(&store);
        host.Boot();
        host.StepFrame();
        sound = SoundControl::instance.get();
        ASSERT_NE(sound, nullptr);
    }

    const std::vector<RecordedAudio::Played>& played() { return host.audio().played(); }

    SceneRegistry scenes;
    HeadlessHost host{scenes};
    MemoryStore store;
    SoundControl* sound = nullptr;
};

// With three sources the shots use indexes 0, 1, 2 and then 0 again. The frame step after the
// second shot shows that the rotation carries on across frames.
TEST_F(SoundEffects, EachShotTakesTheNextPlayerAtItsVolume) {
    sound->PlayShot(sound->click, 0.7f);
    sound->PlayShot(sound->merge, 0.7f);
    host.StepFrame();
    sound->PlayShot(sound->spawn, 0.6f);
    sound->PlayShot(sound->coin, 0.3f);  // the fourth wraps to the first player

    ASSERT_EQ(played().size(), 4u);
    EXPECT_EQ(played()[0].clip, "click");
    EXPECT_FLOAT_EQ(played()[0].volume, 0.7f);
    EXPECT_EQ(played()[2].clip, "spawn");
    EXPECT_FLOAT_EQ(played()[2].volume, 0.6f);
    EXPECT_EQ(played()[2].frame, played()[0].frame + 1);
    EXPECT_NE(played()[0].source, played()[1].source);
    EXPECT_NE(played()[1].source, played()[2].source);
    EXPECT_EQ(played()[3].source, played()[0].source);
    // The wrapped player now sounds at the new volume, also for what it still plays.
    EXPECT_FLOAT_EQ(sound->sound_sources[0]->volume, 0.3f);
}

// Two shots are refused on purpose. Had they moved the rotation on, merge would have landed on
// index 3 % 3 = 0, the same source as the first click, and the last check would fail.
TEST_F(SoundEffects, SoundOffPlaysNothingAndKeepsTheRotation) {
    sound->PlayShot(sound->click, 0.7f);
    store.SetInt("sound", 0);
    sound->PlayShot(sound->click, 0.7f);
    sound->PlayShot(sound->coin, 0.7f);
    store.SetInt("sound", 1);
    sound->PlayShot(sound->merge, 0.7f);
    ASSERT_EQ(played().size(), 2u);
    EXPECT_EQ(played()[1].clip, "merge");
    EXPECT_NE(played()[1].source, played()[0].source);
}

// Only a stored 0 means off; 2 and -1 count as on just like 1. ChangeSoundVolume carries the
// setting to the mute flags of the sources, while PlayShot follows the store without that call, as
// the previous test shows.
TEST_F(SoundEffects, MuteFollowsTheStoredSetting) {
    struct Case {
        int32_t stored;
        bool muted;
        bool plays;
    };
    const Case cases[] = {{0, true, false}, {1, false, true}, {2, false, true}, {-1, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        host.audio().Clear();
        store.SetInt("sound", c.stored);
        sound->ChangeSoundVolume();
        for (const auto& source : sound->sound_sources) EXPECT_EQ(source->mute, c.muted);
        sound->PlayShot(sound->click, 0.7f);
        EXPECT_EQ(played().size(), c.plays ? 1u : 0u);
        // The record is empty when nothing played, so its first entry may only be read in the
        // playing cases.
        if (c.plays) {
            EXPECT_FALSE(played()[0].muted);
        }
    }
}

// The second controller is already marked for destruction when the helper returns. The frame step
// lets the removal finish, to show that it leaves the instance pointing at the first one.
TEST_F(SoundEffects, ASecondSoundPlayerRemovesItself) {
    SoundControl& second = test::MakeSoundControl(host.world(), 1);
    EXPECT_TRUE(second.destroying());
    host.StepFrame();
    EXPECT_EQ(SoundControl::instance.get(), sound);
}

TEST_F(SoundEffects, AnimalDeathClipsGoByTierValue) {
    // Static because animal_dies keeps pointers to these clips, and the controller outlives this
    // test body until the fixture is torn down.
    static const AudioClip tiers[11] = {{"die_e1", 1}, {"e2", 1},  {"e3", 1},     {"e4", 1},
                                        {"e5", 1},     {"e6", 1},  {"e7", 1},     {"e8", 1},
                                        {"e9", 1},     {"e10", 1}, {"die_e11", 1}};
    for (const AudioClip& clip : tiers) sound->animal_dies.push_back(&clip);
    EXPECT_EQ(sound->AnimalDies(0), &tiers[0]);
    EXPECT_EQ(sound->AnimalDies(10), &tiers[10]);
    // Eleven clips give valid tiers 0 to 10; one past the end yields null instead of an
    // out-of-range read.
    EXPECT_EQ(sound->AnimalDies(11), nullptr);
}

// HasVibrator still answers true, so it does not tell a caller whether a request will reach the
// device.
TEST_F(SoundEffects, VibrationNeverReachesTheDevice) {
    Vibration::Vibrate(host.world(), 100);
    Vibration::Vibrate(host.world());
    EXPECT_TRUE(host.vibrator().requests().empty());
    EXPECT_TRUE(Vibration::HasVibrator());
}

}  // namespace
}  // namespace mf
