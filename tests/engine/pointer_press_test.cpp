/*
 * Boots a headless scene with a camera and two boxes in line with it, scripts pointer taps at
 * chosen frames and screen points, and checks which objects' listeners hear the press. The scene
 * callback points both listeners at one shared log of object names, so comparing that log exactly
 * shows who was told, how often and in what order. A tap is scripted before the host steps through
 * the frame it names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/headless_host.h"
#include "platform/camera.h"
#include "platform/physics.h"
#include "platform/pointer_press_listener.h"
#include "platform/scene_object.h"
#include "platform/world.h"

namespace mf {
namespace {

// Logs its object's name each time a press begins on it.
class PressLog : public Component, public PointerPressListener {
public:
    std::vector<std::string>* log = nullptr;
    void OnPointerPressed() override { log->push_back(object().name()); }
};

// A camera at the origin looking along +z at two boxes, a near one and a far one behind it,
// both straight ahead at the centre of the screen.
class PointerPress : public ::testing::Test {
protected:
    void SetUp() override {
        // Registration has to come before Boot, which builds the scene through this callback. The
        // callback also sets near_box, so that pointer is usable only once SetUp has finished.
        scenes.Register(0, "boxes", [this](World& world) {
            SceneObject& eye = world.CreateObject("Main Camera");
            eye.set_tag("MainCamera");
            // On a 1000 by 1000 screen kCentre (500, 500) is the exact middle, so its ray runs
            // straight along +z through both boxes, while the ray of kCorner (10, 10) passes
            // beside them.
            eye.AddComponent<Camera>().screen_size = {1000, 1000};
            near_box = &Box(world, "near", 5);
            Box(world, "far", 10);
        });
        host.Boot();
    }

    SceneObject& Box(World& world, const char* name, float z) {
        SceneObject& box = world.CreateObject(name);
        box.transform().set_position({0, 0, z});
        box.set_layer(9);
        box.AddComponent<BoxCollider>();
        box.AddComponent<PressLog>().log = &log;
        return box;
    }

    SceneRegistry scenes;
    HeadlessHost host{scenes};
    std::vector<std::string> log;
    SceneObject* near_box = nullptr;
    static constexpr Vec2 kCentre{500, 500};
    static constexpr Vec2 kCorner{10, 10};
};

TEST_F(PointerPress, APressTellsOnlyTheFirstColliderOnTheRayOnceOnItsFirstFrame) {
    host.input().ScriptTap(1, kCentre, 5);
    // Eight frames cover the whole tap, which starts in frame 1, and some frames after it. A
    // single "near" therefore shows that holding the pointer adds no further calls.
    host.StepFrames(8);
    EXPECT_EQ(log, std::vector<std::string>{"near"});
}

TEST_F(PointerPress, ARayPastEveryColliderTellsNobody) {
    host.input().ScriptTap(1, kCorner, 1);
    host.StepFrames(3);
    EXPECT_TRUE(log.empty());
}

TEST_F(PointerPress, ADisabledColliderLetsThePressThroughAndADisabledListenerHearsNothing) {
    near_box->GetComponent<BoxCollider>()->set_enabled(false);
    host.input().ScriptTap(1, kCentre, 1);
    host.StepFrames(3);
    EXPECT_EQ(log, std::vector<std::string>{"far"});

    near_box->GetComponent<BoxCollider>()->set_enabled(true);
    // The near collider blocks the ray again but its listener is off. The log staying at one "far"
    // shows that the press is dropped, not handed on to the next box.
    near_box->GetComponent<PressLog>()->set_enabled(false);
    // Three frames have already run, so the second tap is placed relative to the current frame.
    host.input().ScriptTap(host.world().time().frame() + 1, kCentre, 1);
    host.StepFrames(3);
    EXPECT_EQ(log, std::vector<std::string>{"far"});
}

// Listeners hear of the press before any frame step of that frame runs.
TEST_F(PointerPress, ThePressArrivesBeforeTheFrameSteps) {
    struct FrameLog : Component {
        std::vector<std::string>* log = nullptr;
        void OnFrame() override {
            // Writes only once the press has been logged. Were the frame step to run first, the
            // log would be empty at this point and "frame" would be missing from the result.
            if (log->size() == 1) log->push_back("frame");
        }
    };
    host.world().CreateObject("stepper").AddComponent<FrameLog>().log = &log;
    host.StepFrames(1);
    host.input().ScriptTap(host.world().time().frame() + 1, kCentre, 1);
    host.StepFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"near", "frame"}));
}

}  // namespace
}  // namespace mf
