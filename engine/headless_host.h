#pragma once

#include <cstdint>

#include "engine/fixed_clock.h"
#include "platform/physics.h"
#include "platform/scene_registry.h"
#include "platform/world.h"

namespace mf {

struct HeadlessOptions {
    int fps = 60;
    uint64_t seed = 1;
    int64_t clock_start_milliseconds = FixedClock::kDefaultStartMilliseconds;
    int32_t utc_offset_seconds = 0;
};

// The host without a window: a fixed frame duration, a seeded random service and a fixed
// clock, stepped frame by frame by tests, the scenario runner and the bot.
class HeadlessHost {
public:
    explicit HeadlessHost(const SceneRegistry& scenes, HeadlessOptions options = {});

    World& world() { return world_; }
    float frame_seconds() const { return frame_seconds_; }
    bool booted() const { return booted_; }

    // Builds the scene the game starts in; the first step boots it if nobody did.
    void Boot(int build_index = 0);
    void StepFrame();
    void StepFrames(int64_t frames);
    // Whole frames until at least this much game time has passed.
    void StepSeconds(double seconds);

    Physics& physics() { return physics_; }

private:
    float frame_seconds_;
    World world_;
    FixedClock clock_;
    // After the world: it joins the world's frame loop, and lets go of it first.
    Physics physics_{world_};
    bool booted_ = false;
};

}  // namespace mf
