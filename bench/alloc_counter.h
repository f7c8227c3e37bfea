#pragma once

#include <cstdint>

namespace mf::bench {

// Heap allocations made by this process so far, counted by the replaced global operator new
// that every benchmark binary links in.
uint64_t AllocationCount();

}  // namespace mf::bench
