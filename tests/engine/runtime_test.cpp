// The runtime every host owns: its systems' order in a frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/doubles/fixed_clock.h"
#include "engine/doubles/recorded_audio.h"
#include "engine/doubles/recording_vibrator.h"
#include "engine/pointer_input.h"
#include "engine/runtime.h"
#include "platform/audio.h"
#include "platform/button.h"
#include "platform/camera.h"
#include "platform/canvas.h"
#include "platform/event_system.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/pointer_press_listener.h"
#include "platform/scene_object.h"
#include "platform/vibrator.h"
#include "platform/world.h"
#include "tests/support/ui_builder.h"

namespace mf {
namespace {

using Log = std::vector<std::string>;

// The pointer a host feeds, noting when the runtime samples it.
class LoggingPointer final : public PointerInput {
public:
    explicit LoggingPointer(Log& log) : log_(log) {}
    void SampleInput() override {
        PointerInput::SampleInput();
        log_.push_back("input");
    }

private:
    Log& log_;
};

class LoggingButton final : public Button {
public:
    Log* log = nullptr;
    void OnPointerDown() override {
        Button::OnPointerDown();
        log->push_back("button:down");
    }
};

// On a box: its first contact, the press that begins on it, and its frame steps.
class BoxLog final : public Component, public PointerPressListener, public ContactListener {
public:
    Log* log = nullptr;
    void OnPointerPressed() override { log->push_back("box:pressed"); }
    void OnContactBegin(const Contact&) override { log->push_back("box:contact"); }

protected:
    void OnFrame() override { log->push_back("box:frame"); }
};

// A system a host adds of its own: it comes after the runtime's.
class HostSystem final : public EngineSystem {
public:
    explicit HostSystem(Log& log) : log_(log) {}
    void FixedStep(float) override { log_.push_back("host:fixed"); }
    void SampleInput() override { log_.push_back("host:input"); }

private:
    Log& log_;
};

// A camera at the origin looking along +z at a box in the middle of the screen, a second
// collider overlapping the box, and a button over the same screen point.
void BuildBoxAndButton(World& world, Log& log) {
    SceneObject& eye = world.CreateObject("Main Camera");
    eye.set_tag("MainCamera");
    eye.AddComponent<Camera>();
    SceneObject& box = world.CreateObject("box");
    box.transform().set_position({0, 0, 5});
    box.AddComponent<BoxCollider>();
    box.AddComponent<BoxLog>().log = &log;
    SceneObject& touching = world.CreateObject("touching");
    touching.transform().set_position({0, 0.5f, 5});
    touching.AddComponent<SphereCollider>();
    SceneObject& canvas = test::MakeCanvas(world, "Canvas");
    SceneObject& image = test::MakeImage(canvas, "button", {540, 960}, {300, 120});
    image.AddComponent<LoggingButton>().log = &log;
}

TEST(Runtime, StepsPhysicsThenThePointerThenTheInterfaceThenPressesThenFrameSteps) {
    Log log;
    SceneRegistry scenes;
    scenes.Register(0, "box and button", [&log](World& world) { BuildBoxAndButton(world, log); });
    LoggingPointer input(log);
    RecordedAudio audio;
    RecordingVibrator vibrator;
    Runtime runtime(scenes, {input, audio, vibrator}, 1);
    runtime.Boot();
    HostSystem host_system(log);
    runtime.world().AddSystem(host_system);

    input.ScriptTap(1, {540, 960});
    runtime.Step(0.02f);  // one fixed step

    const Log expected = {"box:contact", "host:fixed", "input",    "button:down",
                          "box:pressed", "host:input", "box:frame"};
    EXPECT_EQ(log, expected);
}

TEST(Runtime, TheFirstStepBootsTheGameSceneAndLentServicesReachTheGame) {
    int builds = 0;
    SceneRegistry scenes;
    scenes.Register(0, "zero", [&builds](World&) { ++builds; });
    PointerInput input;
    RecordedAudio audio;
    RecordingVibrator vibrator;
    Runtime runtime(scenes, {input, audio, vibrator}, 1);
    FixedClock clock(runtime.world().time(), 1000);
    runtime.UseClock(clock);
    EXPECT_FALSE(runtime.booted());

    runtime.Step(0.5f);
    EXPECT_TRUE(runtime.booted());
    EXPECT_EQ(builds, 1);
    World& world = runtime.world();
    EXPECT_EQ(world.time().UtcNowMilliseconds(), 1500);
    EXPECT_EQ(world.services().Find<Input>(), &input);
    EXPECT_EQ(world.services().Find<EventSystem>(), &runtime.event_system());
    EXPECT_EQ(world.services().Find<AudioOutput>(), &audio);
    EXPECT_EQ(world.services().Find<Vibrator>(), &vibrator);
    EXPECT_EQ(world.services().Find<Physics>(), &runtime.physics());
}

// A window resized, or a script's screen: every camera and canvas follows, a scene loaded
// afterwards too, before its first frame reads them; a size of nothing (a minimised window)
// changes nothing.
TEST(Runtime, CamerasAndCanvasesFollowTheScreenSizeAcrossAReload) {
    Log log;
    SceneRegistry scenes;
    scenes.Register(0, "box and button", [&log](World& world) { BuildBoxAndButton(world, log); });
    PointerInput input;
    RecordedAudio audio;
    RecordingVibrator vibrator;
    Runtime runtime(scenes, {input, audio, vibrator}, 1);
    runtime.Boot();
    World& world = runtime.world();
    const auto sizes = [&world] {
        return std::pair(Camera::main(world)->screen_size,
                         world.FindComponent<Canvas>()->screen_size);
    };
    EXPECT_EQ(sizes().first, (Vec2{1080, 1920}));  // as authored until a host says otherwise

    runtime.SetScreenSize({540, 960});
    EXPECT_EQ(sizes(), std::pair(Vec2{540, 960}, Vec2{540, 960}));
    runtime.SetScreenSize({0, 0});
    EXPECT_EQ(sizes().second, (Vec2{540, 960}));

    runtime.SetScreenSize({1200, 800});
    world.LoadScene(0);
    runtime.Step(0.02f);
    EXPECT_EQ(sizes(), std::pair(Vec2{1200, 800}, Vec2{1200, 800}));
    EXPECT_FLOAT_EQ(world.FindComponent<Canvas>()->scale_factor(), 1200.0f / 1080.0f);
}

}  // namespace
}  // namespace mf
