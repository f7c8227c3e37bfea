/*
 * Drives a button through the host's pointer input and checks which events it gets and in what
 * order. Input is scripted by frame number or queued by hand, and takes effect when the host steps
 * a frame. A button in the test scene writes each event into the fixture's log, while a click
 * listener counts separately, so the tests can tell events received from clicks carried out.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/headless_host.h"
#include "platform/button.h"
#include "tests/support/ui_builder.h"

namespace mf {
namespace {

// Logs every pointer event a button gets, in order.
class LoggingButton : public Button {
public:
    // Not owned, and used without a null check, so it must be set before the first pointer event
    // arrives.
    std::vector<std::string>* log = nullptr;
    void OnPointerDown() override {
        Button::OnPointerDown();
        log->push_back("down");
    }
    void OnPointerUp() override {
        Button::OnPointerUp();
        log->push_back("up");
    }
    void OnPointerEnter() override {
        Button::OnPointerEnter();
        log->push_back("enter");
    }
    void OnPointerExit() override {
        Button::OnPointerExit();
        log->push_back("exit");
    }
    void OnPointerClick() override {
        // Logged before the base class handles the click, so "click" precedes anything that
        // handling might add to the log.
        log->push_back("click");
        Button::OnPointerClick();
    }
};

class ScriptedPointer : public ::testing::Test {
protected:
    void SetUp() override {
        // The builder captures the fixture and runs when the scene is loaded, which is why Boot
        // comes after the registration.
        scenes.Register(0, "buttons", [this](World& world) {
            SceneObject& canvas = test::MakeCanvas(world, "Canvas");
            SceneObject& object = test::MakeImage(canvas, "btn_start", {540, 300}, {300, 120});
            auto& button = object.AddComponent<LoggingButton>();
            button.log = &log;
            button.onClick.AddListener([this] { ++clicks; });
        });
        host.Boot();
    }

    // Declared before host, whose initialiser takes it.
    SceneRegistry scenes;
    HeadlessHost host{scenes};
    std::vector<std::string> log;
    int clicks = 0;
    static constexpr Vec2 kOnButton{540, 300};
    static constexpr Vec2 kOffButton{540, 900};
};

TEST_F(ScriptedPointer, ATapOnAButtonClicksItOnce) {
    // Press on frame 3, release four frames later on frame 7. The steps below follow that: nothing
    // in frames 1 and 2, down in 3, held through 6, up in 7.
    host.input().ScriptTap(3, kOnButton, 4);
    host.StepFrames(2);
    EXPECT_TRUE(log.empty());
    host.StepFrame();
    EXPECT_TRUE(host.input().pointer().pressed);
    EXPECT_EQ(log, (std::vector<std::string>{"enter", "down"}));
    host.StepFrames(3);
    EXPECT_TRUE(host.input().pointer().held);
    EXPECT_EQ(clicks, 0);
    host.StepFrame();
    EXPECT_TRUE(host.input().pointer().released);
    // The release comes before the click, and the exit last.
    EXPECT_EQ(log, (std::vector<std::string>{"enter", "down", "up", "click", "exit"}));
    EXPECT_EQ(clicks, 1);
    host.StepFrames(5);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ScriptedPointer, DraggingOffBeforeTheReleaseDoesNotClick) {
    using Kind = PointerInput::Step::Kind;
    // The pointer returns in frame 6 but leaves again in frame 7, so the release in frame 8 falls
    // outside. The button still gets "up", because the press began on it, but no click: what
    // counts is where the pointer is at the release.
    host.input().SetScript({{2, Kind::Down, kOnButton},
                            {4, Kind::Move, kOffButton},
                            {6, Kind::Move, kOnButton},
                            {7, Kind::Move, kOffButton},
                            {8, Kind::Up, kOffButton}});
    host.StepFrames(10);
    EXPECT_EQ(log, (std::vector<std::string>{"enter", "down", "exit", "enter", "exit", "up"}));
    EXPECT_EQ(clicks, 0);
}

TEST_F(ScriptedPointer, APressAndReleaseBetweenTwoFramesIsStillATap) {
    host.StepFrame();
    host.input().PointerDown(kOnButton);
    // Both calls come before the next step, so one frame has to report pressed and released
    // together. Sampling just the final state would lose the tap.
    host.input().PointerUp(kOnButton);
    host.StepFrame();
    EXPECT_TRUE(host.input().pointer().pressed);
    EXPECT_TRUE(host.input().pointer().released);
    EXPECT_FALSE(host.input().pointer().held);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ScriptedPointer, ADisabledButtonGetsNothing) {
    // Switched off after SetUp has booted the scene, since the button does not exist before that.
    host.world().Find("Canvas/btn_start")->GetComponent<LoggingButton>()->interactable = false;
    host.input().ScriptTap(2, kOnButton);
    host.StepFrames(4);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(clicks, 0);
}

}  // namespace
}  // namespace mf
