/*
 * Gives two currencies fixed 32-bit numbers, coin 0 and star 1.
 */
#pragma once

#include <cstdint>

namespace mf {

enum class currency : int32_t { coin = 0, star = 1 };

}  // namespace mf
