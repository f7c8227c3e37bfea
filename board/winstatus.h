#pragma once

#include <cstdint>

namespace mf {

// The outcome of a level: undecided until the first removal that empties one side.
enum class winstatus : int32_t { none = 0, win = 1, lose = 2 };

}  // namespace mf
