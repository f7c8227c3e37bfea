#include "engine/runtime.h"

#include "platform/ads.h"
#include "platform/audio.h"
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

void Runtime::UseAds(AdsFacade& ads) {
    world_.services().Provide<AdsFacade>(&ads);
}

void Runtime::Boot(int build_index) {
    booted_ = true;
    world_.BootScene(build_index);
}

void Runtime::Step(float frame_seconds) {
    if (!booted_) Boot(0);
    world_.Step(frame_seconds);
}

}  // namespace mf
