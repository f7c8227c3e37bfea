#pragma once

#include <cstdint>
#include <string_view>

namespace mf {

// An instant with the zone it was written in.
struct Instant {
    int64_t utc_milliseconds = 0;    // since 1970-01-01T00:00:00Z
    int32_t utc_offset_seconds = 0;  // east positive
};

// Reads a strict ISO-8601 date and time with its zone: "2026-12-22T10:00:00+01:00",
// "2026-12-22T09:00:00Z", "2026-12-22T10:00:00.250-03:30". Exactly four digits of year
// (0000..9999), a real calendar date, 24-hour time to the second, an optional fraction of
// one to three digits (milliseconds), then "Z" or an offset of +HH:MM or -HH:MM up to 18:00.
// Nothing else: no lower-case letters, no missing seconds, no space for the "T".
bool ParseInstant(std::string_view text, Instant& out);

}  // namespace mf
