#pragma once

#include <map>

#include "platform/routine.h"

namespace mf {

// One wait object per duration, shared by every caller. Durations match exactly as floats,
// so 0.1 and 0.10000001 get separate entries.
class Yielder {
public:
    static const WaitSeconds& Get(float time);

private:
    // Never cleared; map nodes never move, so handed-out references stay valid.
    static inline std::map<float, WaitSeconds> timeInterval;
};

}  // namespace mf
