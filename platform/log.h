#pragma once

#include <string_view>
#include <utility>

#include "platform/format.h"

// Logging for the whole process, formatted as mf::Format formats; no logging backend type
// crosses this header.
namespace mf::log {

enum class Level { Debug, Info, Warning, Error };

// The process-wide switch: release builds turn it off once and nothing is written after.
void SetEnabled(bool enabled);
bool Enabled();

void Write(Level level, std::string_view message);

template <class... Args>
void Debug(fmt::format_string<Args...> format, Args&&... args) {
    if (Enabled()) Write(Level::Debug, Format(format, std::forward<Args>(args)...));
}
template <class... Args>
void Info(fmt::format_string<Args...> format, Args&&... args) {
    if (Enabled()) Write(Level::Info, Format(format, std::forward<Args>(args)...));
}
template <class... Args>
void Warning(fmt::format_string<Args...> format, Args&&... args) {
    if (Enabled()) Write(Level::Warning, Format(format, std::forward<Args>(args)...));
}
template <class... Args>
void Error(fmt::format_string<Args...> format, Args&&... args) {
    if (Enabled()) Write(Level::Error, Format(format, std::forward<Args>(args)...));
}

}  // namespace mf::log
