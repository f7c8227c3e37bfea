/*
 * Reports a failed assertion on stderr and ends the process, flushing first because `abort` need
 * not flush streams.
 */
#include "platform/assert.h"

#include <cstdio>
#include <cstdlib>

namespace mf::detail {

void AssertFailed(const char* expression, const char* message, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: assertion failed: %s\n  %s\n", file, line, expression, message);
    std::fflush(stderr);
    std::abort();
}

}  // namespace mf::detail
