/*
 * Shows and hides a popup on a headless host, reading the scale of its inner object and the log of
 * played sounds. Show starts the scale at 0.2 and grows it to 1 over 0.2 seconds, and each Show or
 * Hide adds one click. The tests count the whole sound log, so setup must leave it empty.
 */
#include "screens/popup.h"

#include <gtest/gtest.h>

#include "engine/headless_host.h"
#include "engine/memory_store.h"
#include "tests/support/sound_scene.h"

namespace mf {
namespace {

class PopupOpening : public ::testing::Test {
protected:
    void SetUp() override {
        scenes.Register(0, "popup", [](World& world) {
            test::MakeSoundControl(world, 2);
            SceneObject& root = world.CreateObject("SettingPopup");
            auto& popup = root.AddComponent<Popup>();
            popup.main = world.CreateObject("main", &root);
            root.SetActive(false);
        });
        host.world().services().Provide<KeyValueStore>(&store);
        host.Boot();
        host.StepFrame();
        // The scene switches the root off, so the search has to include inactive objects.
        popup = host.world().FindComponent<Popup>(true);
        ASSERT_NE(popup, nullptr);
    }

    float main_scale() const { return popup->main->transform().local_scale().x; }
    std::size_t clicks() const { return host.audio().played().size(); }

    SceneRegistry scenes;
    HeadlessHost host{scenes};
    MemoryStore store;
    Popup* popup = nullptr;
};

TEST_F(PopupOpening, PopsFromAFifthToFullSizeInAFifthOfASecond) {
    popup->Show();
    EXPECT_TRUE(popup->visible());
    EXPECT_FLOAT_EQ(main_scale(), 0.2f);
    EXPECT_EQ(clicks(), 1u);
    EXPECT_EQ(host.audio().played()[0].clip, "click");
    EXPECT_FLOAT_EQ(host.audio().played()[0].volume, 0.7f);

    host.StepSeconds(0.1);  // halfway, OutQuad: 0.75 of the way
    // That is 0.2 + 0.6 = 0.8; the tolerance leaves room for where the frame falls.
    EXPECT_NEAR(main_scale(), 0.2f + 0.8f * 0.75f, 0.01f);
    host.StepSeconds(0.1);
    EXPECT_NEAR(main_scale(), 1, 1e-4f);
    Vec3 scale = popup->main->transform().local_scale();
    EXPECT_FLOAT_EQ(scale.y, scale.x);
    EXPECT_FLOAT_EQ(scale.z, scale.x);
}

TEST_F(PopupOpening, ShowingAnOpenPopupRestartsThePop) {
    popup->Show(PopupData{true});
    // Longer than the pop, so the scale has reached 1 and the drop back to 0.2 can come from
    // nothing but the second Show.
    host.StepSeconds(0.3);
    popup->Show(PopupData{int32_t{3}});
    EXPECT_FLOAT_EQ(main_scale(), 0.2f);
    EXPECT_EQ(clicks(), 2u);
    host.StepSeconds(0.2);
    EXPECT_NEAR(main_scale(), 1, 1e-4f);
}

TEST_F(PopupOpening, HidingClicksEvenWhenAlreadyHidden) {
    popup->Hide();
    EXPECT_FALSE(popup->visible());
    EXPECT_EQ(clicks(), 1u);
    popup->Show();
    popup->Hide();
    EXPECT_FALSE(popup->visible());
    // One click each for the hide of a hidden popup, the show and the second hide.
    EXPECT_EQ(clicks(), 3u);
}

}  // namespace
}  // namespace mf
