#pragma once

#include <cstdint>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/physics.h"

namespace mf {

// One of a shooter's own arrows, reused in rotation: inactive until launched, then flying in
// a straight line to a point, and either put away there or stopped by the first living
// opponent it touches.
class Arrow : public Component, public ContactListener {
public:
    static constexpr float kShrinkSeconds = 0.2f;

    int32_t damage = 0;
    bool allyteam = false;
    bool trigger_target = false;
    Vec3 start_pos{};

    // Launches from startpos to the point target at throw_speed scene units a second; a
    // flight or a shrink still running is cut short.
    void SetMove(bool allyteam, Vec3 startpos, Vec3 target, int32_t damage, float throw_speed);

    void OnContactBegin(const Contact& contact) override;
};

}  // namespace mf
