#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/analytics.h"

namespace mf {

// An analytics client that keeps the events it is sent, for tests and the runner's dump. Events
// nobody takes are bounded: past kKept the older half is dropped, so that a long session that
// never dumps does not grow.
class RecordingAnalytics final : public AnalyticsClient {
public:
    static constexpr std::size_t kKept = 1024;

    struct Event {
        std::string name;
        std::vector<AnalyticsParam> params;
    };

    void LogEvent(std::string_view name, std::span<const AnalyticsParam> params) override {
        if (events_.size() >= kKept) events_.erase(events_.begin(), events_.begin() + kKept / 2);
        events_.push_back(Event{std::string(name), {params.begin(), params.end()}});
    }

    // The events not taken yet, oldest first.
    const std::vector<Event>& events() const { return events_; }
    // The events since the last call; they are not kept after it.
    std::vector<Event> Take() { return std::exchange(events_, {}); }

private:
    std::vector<Event> events_;
};

}  // namespace mf
