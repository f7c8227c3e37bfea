#pragma once

#include <fmt/format.h>

#include <string_view>
#include <utility>

// Logging for the whole process. fmt is the formatting vocabulary here (std::format is
// missing from our compiler); no logging backend type crosses this header.
namespace mf::log {

enum class Level { Debug, Info, Warning, Error };

// The process-wide switch: release builds turn it off once and nothing is written after.
void SetEnabled(bool enabled);
bool Enabled();

void Write(Level level, std::string_view message);

template <class... Args>
void Debug(fmt::format_string<Args...> format, Args&&... args) {
    if (Enabled()) Write(Level::Debug, fmt::format(format, std::forward<Args>(args)...));
}
template <class... Args>
void Info(fmt::format_string<Args...> format, Args&&... args) {
    if (Enabled()) Write(Level::Info, fmt::format(format, std::forward<Args>(args)...));
}
template <class... Args>
void Warning(fmt::format_string<Args...> format, Args&&... args) {
    if (Enabled()) Write(Level::Warning, fmt::format(format, std::forward<Args>(args)...));
}
template <class... Args>
void Error(fmt::format_string<Args...> format, Args&&... args) {
    if (Enabled()) Write(Level::Error, fmt::format(format, std::forward<Args>(args)...));
}

}  // namespace mf::log
