#include "platform/log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <atomic>

namespace mf::log {
namespace {

std::atomic<bool> g_enabled{true};

// Optimised builds are what players run: their terminal gets news, not the engine's chatter.
#ifdef NDEBUG
constexpr auto kLevel = spdlog::level::info;
#else
constexpr auto kLevel = spdlog::level::debug;
#endif

spdlog::logger& Logger() {
    // Standard error, so that tools reading the scenario dump from standard output get only JSON.
    static std::shared_ptr<spdlog::logger> logger = [] {
        auto made = spdlog::stderr_color_mt("mergefield");
        made->set_pattern("[%l] %v");
        made->set_level(kLevel);
        return made;
    }();
    return *logger;
}

spdlog::level::level_enum ToSpdlog(Level level) {
    switch (level) {
        case Level::Debug:
            return spdlog::level::debug;
        case Level::Info:
            return spdlog::level::info;
        case Level::Warning:
            return spdlog::level::warn;
        case Level::Error:
            return spdlog::level::err;
    }
    return spdlog::level::info;
}

}  // namespace

void SetEnabled(bool enabled) {
    g_enabled.store(enabled, std::memory_order_relaxed);
}

bool Enabled() {
    return g_enabled.load(std::memory_order_relaxed);
}

void Write(Level level, std::string_view message) {
    if (!Enabled()) return;
    Logger().log(ToSpdlog(level), "{}", message);
}

}  // namespace mf::log
