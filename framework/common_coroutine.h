#pragma once

#include "platform/math.h"
#include "platform/routine.h"
#include "platform/transform.h"

namespace mf {

class CommonCoroutine {
public:
    // Moves trans in a straight line to worldPosition over sec seconds of game time, one
    // step per frame. The start is read once, on the first step; the routine ends after the
    // step that reaches the target, or at once if the object is destroyed meanwhile.
    static Routine Move(Transform& trans, Vec3 worldPosition, float sec);
};

}  // namespace mf
