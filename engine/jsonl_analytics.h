#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/analytics.h"
#include "platform/time.h"

namespace mf {

// The analytics sink of the desktop and the sim: appends one JSON line per event to a file,
//   {"t":<UTC milliseconds>,"event":"ad_impression","params":{"ad_platform":"AppLovin",...}}
// with the parameters in the order given, numbers as JSON numbers and texts as strings
// (invalid UTF-8 written as U+FFFD). The file is opened at the first event and every line
// reaches it with one write, so a killed process leaves whole lines. A failure to write is
// logged once and the event dropped: analytics never stops the game.
class JsonlAnalytics final : public AnalyticsClient {
public:
    static constexpr const char* kFileName = "analytics.jsonl";

    // Lines are stamped with the clock `time` reads.
    JsonlAnalytics(std::string path, const Time& time) : path_(std::move(path)), time_(time) {}
    ~JsonlAnalytics() override;
    JsonlAnalytics(const JsonlAnalytics&) = delete;
    JsonlAnalytics& operator=(const JsonlAnalytics&) = delete;

    void LogEvent(std::string_view name, std::span<const AnalyticsParam> params) override;

    // The line an event is written as, without its line break.
    static std::string Line(int64_t utc_milliseconds, std::string_view name,
                            std::span<const AnalyticsParam> params);
    const std::string& path() const { return path_; }

private:
    bool Append(const std::string& line, std::string& error);
    void Fail(const std::string& error);

    std::string path_;
    const Time& time_;
    int fd_ = -1;
    bool failure_logged_ = false;
    bool line_cut_ = false;
};

}  // namespace mf
