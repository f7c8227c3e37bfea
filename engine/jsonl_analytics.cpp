#include "engine/jsonl_analytics.h"

#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>

#include "platform/files.h"
#include "platform/log.h"

namespace mf {

JsonlAnalytics::~JsonlAnalytics() {
    if (fd_ >= 0) ::close(fd_);
}

std::string JsonlAnalytics::Line(int64_t utc_milliseconds, std::string_view name,
                                 std::span<const AnalyticsParam> params) {
    using Json = nlohmann::ordered_json;
    Json fields = Json::object();
    for (const AnalyticsParam& param : params) {
        if (const double* number = std::get_if<double>(&param.value))
            fields[param.name] = *number;
        else
            fields[param.name] = std::get<std::string>(param.value);
    }
    Json line = Json::object();
    line["t"] = utc_milliseconds;
    line["event"] = std::string(name);
    line["params"] = std::move(fields);
    // Names and texts come from ad networks too: bad bytes are replaced, never thrown on.
    return line.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void JsonlAnalytics::LogEvent(std::string_view name, std::span<const AnalyticsParam> params) {
    std::string line = Line(time_.UtcNowMilliseconds(), name, params) + "\n";
    // A line cut short by a failed write is ended first, so that it spoils only itself.
    if (line_cut_) line.insert(0, "\n");
    std::string error;
    if (Append(line, error)) {
        line_cut_ = false;
    } else {
        Fail(error);
    }
}

bool JsonlAnalytics::Append(const std::string& line, std::string& error) {
    if (fd_ < 0) {
        // Tried again at every event: a folder that comes back takes the later ones.
        // Never through a link, never into a pipe or a device planted at the name.
        fd_ = files::OpenForAppend(path_, error);
        if (fd_ < 0) return false;
    }
    const char* at = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        ssize_t written = ::write(fd_, at, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            line_cut_ = line_cut_ || left < line.size();
            error = written < 0 ? std::strerror(errno) : "nothing was written";
            return false;
        }
        at += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

void JsonlAnalytics::Fail(const std::string& error) {
    if (failure_logged_) return;
    failure_logged_ = true;
    log::Error("cannot write analytics to {} ({}); events are dropped until it can be written",
               path_, error);
}

}  // namespace mf
