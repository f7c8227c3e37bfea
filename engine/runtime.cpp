#include "engine/runtime.h"

#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/vibrator.h"

namespace mf {

Runtime::Runtime(const SceneRegistry& scenes, RuntimeDevices devices, uint64_t seed)
    : input_(devices.input), world_(&scenes), ui_(world_, input_) {
    world_.random().Seed(seed);
    // Physics joined when it was made; its fixed steps come before any of these anyway.
    // Input first: the event system reads this frame's pointer.
    world_.AddSystem(input_);
    world_.AddSystem(ui_);
    // After the pointer and the interface: presses reach colliders once buttons have had them.
    world_.AddSystem(presses_);
    world_.services().Provide<Input>(&input_);
    world_.services().Provide<EventSystem>(&ui_);
    world_.services().Provide<AudioOutput>(&devices.audio);
    world_.services().Provide<Vibrator>(&devices.vibrator);
}

void Runtime::UseClock(const Clock& clock) {
    world_.time().set_clock(&clock);
}

void Runtime::Boot(int build_index) {
    booted_ = true;
    world_.BootScene(build_index);
    ApplyScreenSize();
}

void Runtime::Step(float frame_seconds) {
    if (!booted_) Boot(0);
    ApplyScreenSize();
    world_.Step(frame_seconds);
    // And those a scene load at the end of the frame made, for whoever reads them between
    // frames (a script aiming at a screen point).
    ApplyScreenSize();
}

void Runtime::SetScreenSize(Vec2 pixels) {
    if (!(pixels.x >= 1 && pixels.y >= 1)) return;  // a minimised window keeps its last size
    screen_size_ = pixels;
    ApplyScreenSize();
}

void Runtime::ApplyScreenSize() {
    if (!screen_size_) return;
    const Vec2 size = *screen_size_;
    for (Camera* camera : world_.ActiveComponents<Camera>()) camera->screen_size = size;
    for (Canvas* canvas : world_.ActiveComponents<Canvas>()) canvas->screen_size = size;
}

}  // namespace mf
