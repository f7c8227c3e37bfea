/*
 * Drives a toast popup in a headless host on simulated time, checking its text, colour, slide
 * height, visibility and click sound after chosen waits. The fixture boots a small scene around an
 * in-memory settings store, then looks up the popup; each test sends it messages, steps the clock
 * and reads its state back. The platform flag is static and outlives a test, so set-up resets it.
 */
#include "feedback/noti_popup.h"

#include <gtest/gtest.h>

#include "engine/headless_host.h"
#include "engine/memory_store.h"
#include "tests/support/sound_scene.h"
#include "tests/support/ui_builder.h"

namespace mf {
namespace {

// The toast is switched off only after its references are wired. It therefore starts hidden, and
// SetUp has to pass true to find it while it is inactive.
void BuildToastScene(World& world) {
    test::MakeSoundControl(world, 2);
    SceneObject& canvas = test::MakeCanvas(world, "Canvas");
    SceneObject& toast = world.CreateObject("NotiPopup", &canvas);
    toast.AddComponent<RectTransform>();
    auto& noti = toast.AddComponent<NotiPopup>();
    SceneObject& main = world.CreateObject("main", &toast);
    noti.main = main.AddComponent<RectTransform>();
    SceneObject& text = world.CreateObject("txtNoti", &main);
    text.AddComponent<RectTransform>();
    noti.txtNoti = text.AddComponent<Text>();
    noti.successColor = {0, 1, 0, 1};
    noti.failColor = {1, 0, 0, 1};
    toast.SetActive(false);
}

class Toast : public ::testing::Test {
protected:
    // The scene and the store go in before Boot so that they are there when the scene starts. A
    // failed ASSERT here also keeps the test body from running with a null popup.
    void SetUp() override {
        scenes.Register(0, "toast", BuildToastScene);
        host.world().services().Provide<KeyValueStore>(&store);
        host.Boot();
        host.StepFrame();
        noti = host.world().FindComponent<NotiPopup>(true);
        ASSERT_NE(noti, nullptr);
        NotiPopup::running_on_android = false;
    }

    bool shown() const { return noti->object().active_self(); }
    float slide_y() const { return noti->main->anchored_position.y; }
    const std::string& text() const { return noti->txtNoti->text; }

    // Members are built in declaration order, and host takes scenes in its constructor, so scenes
    // has to come first.
    SceneRegistry scenes;
    HeadlessHost host{scenes};
    MemoryStore store;
    NotiPopup* noti = nullptr;
};

TEST_F(Toast, SlidesUpThenHoldsAndHidesAfterOneAndAHalfSeconds) {
    ASSERT_FALSE(shown());
    noti->ShowNoti("Not enough money", false);
    EXPECT_TRUE(shown());
    EXPECT_EQ(text(), "Not enough money");
    EXPECT_EQ(noti->txtNoti->color, noti->failColor);
    EXPECT_FLOAT_EQ(slide_y(), 0);

    // Only bounds are checked: past halfway, short of the end at 100. The exact easing is left
    // open.
    host.StepSeconds(0.6);
    EXPECT_GT(slide_y(), 50);
    EXPECT_LT(slide_y(), 100);
    host.StepSeconds(0.6);  // 1.2 s: the slide has ended
    EXPECT_NEAR(slide_y(), 100, 0.01f);
    // The checks at 1.45 s and 1.55 s bracket the hide at 1.5 s, leaving 0.05 s on each side for
    // frame rounding.
    host.StepSeconds(0.25);  // 1.45 s: still showing, still
    EXPECT_TRUE(shown());
    EXPECT_FLOAT_EQ(slide_y(), 100);
    host.StepSeconds(0.1);  // 1.55 s
    EXPECT_FALSE(shown());
}

TEST_F(Toast, ALaterMessageReplacesTheFirstAndRestartsTheWait) {
    noti->ShowNoti("Drop an ally", false);
    host.StepSeconds(1.0);
    noti->ShowNoti("Thank you!", true);
    EXPECT_EQ(text(), "Thank you!");
    EXPECT_EQ(noti->txtNoti->color, noti->successColor);
    EXPECT_FLOAT_EQ(slide_y(), 0);  // the slide starts again from the bottom

    host.StepSeconds(0.6);  // 1.6 s after the first: it would have hidden by now
    EXPECT_TRUE(shown());
    host.StepSeconds(0.85);  // 1.45 s after the second
    EXPECT_TRUE(shown());
    host.StepSeconds(0.1);  // 1.55 s after the second, 2.55 s after the first
    EXPECT_FALSE(shown());
}

// The store starts without a "sound" entry, and the first message still clicks, so a missing
// setting counts as on. The second message comes after 0 is stored and adds nothing.
TEST_F(Toast, EveryMessageClicksWhileSoundIsOn) {
    noti->ShowNoti("Try again", false);
    store.SetInt("sound", 0);
    noti->ShowNoti("Try again", false);
    ASSERT_EQ(host.audio().played().size(), 1u);
    EXPECT_EQ(host.audio().played()[0].clip, "click");
    EXPECT_FLOAT_EQ(host.audio().played()[0].volume, 0.7f);
}

TEST_F(Toast, OutfitBecomesCharacterAwayFromAndroid) {
    struct Case {
        bool android;
        const char* shown;
    };
    // Both rows send the same text. Away from Android both occurrences of "outfit" are replaced,
    // not just the first.
    const Case cases[] = {{false, "New character! Your character is ready"},
                          {true, "New outfit! Your outfit is ready"}};
    for (const Case& c : cases) {
        NotiPopup::running_on_android = c.android;
        noti->ShowNoti("New outfit! Your outfit is ready", true);
        EXPECT_EQ(text(), c.shown);
    }
    NotiPopup::running_on_android = false;
    noti->ShowNoti("Outfit stays", true);  // case-sensitive
    EXPECT_EQ(text(), "Outfit stays");
}

TEST_F(Toast, AdsNotAvailableShowsTheLoadFailure) {
    noti->ShowAdsNotAvailable();
    EXPECT_EQ(text(), "Load failed! Please try again");
    EXPECT_EQ(noti->txtNoti->color, noti->failColor);
}

TEST_F(Toast, DestroyingTheToastDropsThePendingHide) {
    noti->ShowNoti("Try again", false);
    host.world().Destroy(noti->object());
    host.StepFrame();
    EXPECT_EQ(host.world().timers().pending_count(), 0u);
    // Runs past the 1.5 s hide time, so a callback that had survived would fire on the destroyed
    // popup here.
    host.StepSeconds(2);
}

}  // namespace
}  // namespace mf
