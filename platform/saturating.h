#pragma once

#include <cstdint>
#include <limits>

// Arithmetic on stored counters. A profile file is the player's to edit, so any 32-bit value
// can come back from it: sums and products on such values stop at the ends of the 32-bit
// range instead of wrapping (which signed integers may not do, and which would turn the
// largest count into the smallest).
namespace mf {

// `wide` clamped into the 32-bit range; compute it in a type wide enough for the exact
// result (int64_t for a sum or product of two, __int128 for three).
template <typename Wide>
constexpr int32_t SaturateToInt32(Wide wide) {
    if (wide > static_cast<Wide>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (wide < static_cast<Wide>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(wide);
}

// value + delta, held at the ends of the 32-bit range.
constexpr int32_t SaturatingAdd(int32_t value, int64_t delta) {
    // A delta past the 32-bit span reaches an end from any value; the rest sum exactly in
    // 64 bits.
    if (delta > int64_t{std::numeric_limits<uint32_t>::max()})
        return std::numeric_limits<int32_t>::max();
    if (delta < -int64_t{std::numeric_limits<uint32_t>::max()})
        return std::numeric_limits<int32_t>::min();
    return SaturateToInt32(int64_t{value} + delta);
}

// A counter one further, held at the largest 32-bit value.
constexpr int32_t OneMore(int32_t value) {
    return SaturatingAdd(value, 1);
}

}  // namespace mf
