#pragma once

#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace mf {

// One named parameter of an analytics event: a text or a floating-point number.
struct AnalyticsParam {
    std::string name;
    std::variant<std::string, double> value;
};

// The analytics service events are sent to. The host provides one: a sink that appends one
// JSON line per event to analytics.jsonl in the data folder, or a recording double in tests.
class AnalyticsClient {
public:
    virtual ~AnalyticsClient() = default;
    virtual void LogEvent(std::string_view name, std::span<const AnalyticsParam> params) = 0;
};

}  // namespace mf
