#pragma once

#include <cstdint>

namespace mf {

// The unit tier; stored and serialised as its 32-bit value. The tier number shown to the
// player (and kept in the profile's tier counters) is value + 1.
enum class evolution : int32_t { e1 = 0, e2, e3, e4, e5, e6, e7, e8, e9, e10, e11 };

constexpr int32_t kEvolutionCount = 11;
// Two units of the top tier never merge.
constexpr evolution kTopEvolution = evolution::e11;

}  // namespace mf
