#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/doubles/recording_analytics.h"
#include "engine/jsonl_analytics.h"
#include "platform/analytics.h"
#include "platform/time.h"

namespace mf {

// The analytics client a host provides: every event is kept for the runner's dump, and once
// the host knows the profile lives on disk, also appended to analytics.jsonl beside it. A
// profile kept in memory (`--memory`, or one that could not be opened) writes no file.
class HostAnalytics final : public AnalyticsClient {
public:
    void LogEvent(std::string_view name, std::span<const AnalyticsParam> params) override {
        record_.LogEvent(name, params);
        if (file_) file_->LogEvent(name, params);
    }

    // From now on events also go to <data_folder>/analytics.jsonl, stamped by `time`'s clock.
    void WriteToFolder(const std::string& data_folder, const Time& time) {
        file_ =
            std::make_unique<JsonlAnalytics>(data_folder + "/" + JsonlAnalytics::kFileName, time);
    }

    RecordingAnalytics& record() { return record_; }
    // The file sink; nullptr while events are only kept.
    const JsonlAnalytics* file() const { return file_.get(); }

private:
    RecordingAnalytics record_;
    std::unique_ptr<JsonlAnalytics> file_;
};

}  // namespace mf
