#pragma once

#include <cstdint>
#include <optional>

#include "engine/pointer_input.h"
#include "engine/pointer_press_system.h"
#include "engine/ui_event_system.h"
#include "platform/math.h"
#include "platform/physics.h"
#include "platform/world.h"

namespace mf {

class AudioOutput;
class Clock;
class SceneRegistry;
class Vibrator;

// What a host lends its runtime: the pointer it feeds (from a script, or from the mouse and
// touch) and the outputs that differ between hosts. Components may still reach them while the
// world tears down, so they must outlive the runtime.
struct RuntimeDevices {
    PointerInput& input;
    AudioOutput& audio;
    Vibrator& vibrator;
};

// The engine's systems and their place in the frame loop, the same for every host. Each host
// owns one, chooses the frame duration, feeds the pointer and adds only what is its own (a
// window and a renderer, or recorded audio), so no two hosts step the game differently.
// Every frame, after the fixed physics steps: the pointer is sampled, the interface delivers
// it to buttons, then a press that began this frame reaches the collider under it.
class Runtime {
public:
    Runtime(const SceneRegistry& scenes, RuntimeDevices devices, uint64_t seed);
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The clock is made from the world (it reads its time), so it is lent once that exists.
    void UseClock(const Clock& clock);

    World& world() { return world_; }
    PointerInput& input() { return input_; }
    UiEventSystem& event_system() { return ui_; }
    Physics& physics() { return physics_; }
    bool booted() const { return booted_; }

    // Builds the scene the game starts in; the first step boots scene 0 if nobody did.
    void Boot(int build_index = 0);
    void Step(float frame_seconds);

    // The pixel size of the screen the game is shown on (the window's drawable area, a
    // script's `screen`). Once set, every camera and canvas is kept at it: each frame begins
    // and ends by giving it to those that joined, so a resize or a new scene re-fits
    // before anything reads it. Until then they keep the size they were made with.
    void SetScreenSize(Vec2 pixels);
    std::optional<Vec2> screen_size() const { return screen_size_; }

private:
    void ApplyScreenSize();

    PointerInput& input_;
    World world_;
    UiEventSystem ui_;
    // After the world: it joins the world's frame loop, and lets go of it first.
    Physics physics_{world_};
    PointerPressSystem presses_{world_, input_, physics_};
    bool booted_ = false;
    std::optional<Vec2> screen_size_;
};

}  // namespace mf
