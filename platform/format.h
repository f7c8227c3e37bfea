#pragma once

#include <fmt/format.h>

#include <string>
#include <utility>

namespace mf {

// Text formatting for game code: "{}" placeholders, checked at compile time. fmt is the
// vocabulary here (std::format is missing from our compiler); game folders reach it only
// through this header, so the library can be swapped in one place.
template <class... Args>
std::string Format(fmt::format_string<Args...> format, Args&&... args) {
    return fmt::format(format, std::forward<Args>(args)...);
}

}  // namespace mf
