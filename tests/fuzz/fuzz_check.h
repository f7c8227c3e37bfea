#pragma once

#include <cstdio>

namespace mf::fuzz {

// A broken property must stop the run the way a sanitizer finding does, so that the fuzzer
// keeps the input as a crash and the replay fails on it.
inline void Require(bool holds, const char* property) {
    if (holds) return;
    std::fprintf(stderr, "fuzz: property broken: %s\n", property);
    __builtin_trap();
}

}  // namespace mf::fuzz
