#pragma once

namespace mf {

// An engine service that takes part in the frame loop (physics, input). Systems run in the
// order they were added.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    // Once per fixed step: sync colliders, detect contacts and report them.
    virtual void FixedStep(float seconds) { static_cast<void>(seconds); }
    // Once per frame, after the fixed steps and before the frame steps.
    virtual void SampleInput() {}
};

}  // namespace mf
