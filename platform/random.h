#pragma once

#include <cstdint>

namespace mf {

// The game's one source of random numbers (PCG32), so that every random choice of a run
// follows from its seed. Its draws are the same on every platform and compiler.
class Random {
public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);
    uint64_t seed() const { return seed_; }

    uint32_t NextU32();
    // Uniform in [min, max_exclusive); min when the range is empty.
    int Range(int min, int max_exclusive);
    // Uniform in [min, max].
    float Range(float min, float max);
    // Uniform in [0, 1].
    float Value();

private:
    uint64_t seed_ = 0;
    uint64_t state_ = 0;
    uint64_t increment_ = 0;
};

}  // namespace mf
