/*
 * Drives one button with pointer input on a headless host and checks both its press animation and
 * its five event lists. The fixture registers the scene, boots it and hangs a counter on each
 * list, so a test can read the scale and the counts side by side. Input handed to the host is
 * followed by a stepped frame before its effect is read.
 */
#include "screens/button_effect_logic.h"

#include <gtest/gtest.h>

#include <map>

#include "engine/headless_host.h"
#include "tests/support/ui_builder.h"

namespace mf {
namespace {

constexpr Vec2 kOnButton{540, 300};

class PressFeedback : public ::testing::Test {
protected:
    void SetUp() override {
        scenes.Register(0, "button", [](World& world) {
            SceneObject& canvas = test::MakeCanvas(world, "Canvas");
            SceneObject& object = test::MakeImage(canvas, "btn_start", kOnButton, {300, 120});
            // A rest scale other than 1 tells a shrink relative to initScale (2 to 1.8, a tenth
            // off) from a shrink to a fixed size.
            object.transform().set_local_scale({2, 2, 2});
            object.AddComponent<ButtonEffectLogic>();
        });
        host.Boot();
        button = host.world().Find("Canvas/btn_start")->GetComponent<ButtonEffectLogic>();
        ASSERT_NE(button, nullptr);
        for (auto* list :
             {&button->onEnter, &button->onDown, &button->onUp, &button->onExit, &button->onClick})
            list->AddListener([this, list] { ++calls[list]; });
    }

    float scale() const { return button->transform().local_scale().x; }
    int count(const EventList& list) { return calls[&list]; }

    SceneRegistry scenes;
    HeadlessHost host{scenes};
    ButtonEffectLogic* button = nullptr;
    // Keyed by the list's address; a list that never fired reads as 0.
    std::map<const EventList*, int> calls;
};

TEST_F(PressFeedback, ShrinksWhilePressedAndSpringsBackOnRelease) {
    EXPECT_EQ(button->initScale, (Vec3{2, 2, 2}));
    host.input().PointerDown(kOnButton);
    host.StepFrame();
    EXPECT_FLOAT_EQ(scale(), 2);
    host.StepSeconds(0.15);
    EXPECT_NEAR(scale(), 1.8f, 1e-4f);
    host.input().PointerUp(kOnButton);
    host.StepFrame();
    EXPECT_FLOAT_EQ(scale(), 2);  // the release snaps to rest before springing
    host.StepSeconds(0.15);
    EXPECT_NEAR(scale(), 2, 1e-4f);
    EXPECT_EQ(count(button->onDown), 1);
    EXPECT_EQ(count(button->onEnter), 1);
    EXPECT_EQ(count(button->onUp), 1);
    // The pointer never moved off the button, so the release alone has to bring the exit.
    EXPECT_EQ(count(button->onExit), 1);
    EXPECT_EQ(count(button->onClick), 1);
}

TEST_F(PressFeedback, AQuickTapEndsAtRest) {
    host.input().ScriptTap(2, kOnButton, 2);
    host.StepFrames(3);
    EXPECT_LT(scale(), 2);
    host.StepSeconds(0.3);
    EXPECT_NEAR(scale(), 2, 1e-4f);
    EXPECT_EQ(count(button->onClick), 1);
}

TEST_F(PressFeedback, WithoutEffectTheEventsStillRunAndTheScaleStays) {
    button->hasEffect = false;
    host.input().ScriptTap(2, kOnButton, 3);
    // The scale is read after each frame, so a brief shrink that recovers by the end would still
    // fail.
    for (int i = 0; i < 12; ++i) {
        host.StepFrame();
        EXPECT_FLOAT_EQ(scale(), 2);
    }
    for (const EventList* list :
         {&button->onEnter, &button->onDown, &button->onUp, &button->onExit, &button->onClick})
        EXPECT_EQ(calls[list], 1);
}

}  // namespace
}  // namespace mf
