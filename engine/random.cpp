/*
 * A PCG32 generator whose integer and float draws all advance one state through NextU32, so a seed
 * and the same sequence of calls repeat the same values.
 */
#include "platform/random.h"

namespace mf {

void Random::Seed(uint64_t seed) {
    seed_ = seed;
    // PCG32 seeding as its reference implementation does it.
    state_ = 0;
    // The increment must be odd for the state to run through its full period.
    increment_ = (seed << 1u) | 1u;
    NextU32();
    state_ += 0x853c49e6748fea9bULL ^ seed;
    NextU32();
}

uint32_t Random::NextU32() {
    uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + increment_;
    auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<uint32_t>(old >> 59u);
    // The mask turns a shift by 32, undefined when rot is 0, into a shift by 0.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int Random::Range(int min, int max_exclusive) {
    // An empty range consumes no draw.
    if (max_exclusive <= min) return min;
    auto span = static_cast<uint32_t>(static_cast<int64_t>(max_exclusive) - min);
    // Rejection keeps every value equally likely.
    uint32_t threshold = (0u - span) % span;
    // For a span of 10 the threshold is 6: draws 0 to 5 are repeated, leaving a multiple of 10.
    uint32_t draw;
    do {
        draw = NextU32();
    } while (draw < threshold);
    return static_cast<int>(min + static_cast<int64_t>(draw % span));
}

float Random::Value() {
    // Both 0 and 1 can come up.
    return static_cast<float>(NextU32() >> 8) / static_cast<float>(0xFFFFFF);
}

float Random::Range(float min, float max) {
    return min + (max - min) * Value();
}

}  // namespace mf
