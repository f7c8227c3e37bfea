#pragma once

#include <cstdint>

#include "platform/ref.h"

namespace mf {

// What the end-of-level screen asks of the level just played: its coin total, which the
// screen rounds down to the unit it shows, and how many levels there are. The level flow
// hands one to the screen; the screen holds it by a weak handle, so a screen that outlives
// its level (a test, a reload) reads nothing.
class LevelTally : public Tracked {
public:
    virtual int64_t level_coin() const = 0;
    virtual void set_level_coin(int64_t coins) = 0;
    virtual int32_t level_count() const = 0;

protected:
    ~LevelTally() override = default;
};

}  // namespace mf
