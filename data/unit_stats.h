#pragma once

#include <cstdint>

namespace mf {

// What a new unit receives from the stat table. Hit points come first, the reverse of the
// row's field order. The last two are the same for every kind and tier.
struct UnitStats {
    int32_t hp = 0;
    int32_t damage = 0;
    float attack_dur = 1.0f;  // seconds per attack
    float move_speed = 4.0f;
};

}  // namespace mf
