#pragma once

// Programmer errors stop the program with a message that tells the fix. Bad data is never
// asserted: it is reported and handled where it is read.
namespace mf::detail {
[[noreturn]] void AssertFailed(const char* expression, const char* message, const char* file,
                               int line);
}  // namespace mf::detail

#define MF_ASSERT(condition, message)   \
    ((condition) ? static_cast<void>(0) \
                 : ::mf::detail::AssertFailed(#condition, message, __FILE__, __LINE__))
