#pragma once

#include <cstdint>

namespace mf {

// The unit kind; stored and serialised as its 32-bit value.
enum class animal_type : int32_t {
    animal = 0,  // walks to its target and fights in close combat
    human = 1,   // stays on its cell and shoots arrows
};

constexpr int32_t kAnimalTypeCount = 2;

}  // namespace mf
