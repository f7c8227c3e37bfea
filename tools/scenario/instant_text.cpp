/*
 * Reads a timestamp from left to right with one shared cursor, `at`: each small reader checks its
 * piece and moves the cursor past it, and the first mismatch ends the parse. The date and time
 * fields are range-checked before any arithmetic, then come the optional fraction and the zone,
 * which must end the text. The calendar date becomes a day count, the zone offset is taken off,
 * and the result is UTC milliseconds. The caller's `out` is written only once everything has
 * passed, so a refused text leaves it as it was.
 */
#include "tools/scenario/instant_text.h"

namespace mf {
namespace {

// Reads exactly `count` digits at `at` and moves past them.
bool Digits(std::string_view text, std::size_t& at, int count, int& out) {
    if (at + count > text.size()) return false;
    out = 0;
    for (int i = 0; i < count; ++i) {
        const char c = text[at + i];
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    at += count;
    return true;
}

bool Expect(std::string_view text, std::size_t& at, char mark) {
    if (at >= text.size() || text[at] != mark) return false;
    ++at;
    return true;
}

bool LeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && LeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 to the date (proleptic Gregorian), negative before it.
int64_t DaysFromCivil(int year, int month, int day) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the year's end.
    const int64_t y = year - (month <= 2 ? 1 : 0);
    // Floors the division for negative years: -1 must land in era -1, not 0.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Day of the March-based year: 1 March gives 0, 1 January gives (153 * 10 + 2) / 5 = 306.
    const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the days in 400 years, 719468 the days from 0000-03-01 to 1970-01-01, so
    // 1970-01-01 itself gives 0.
    return era * 146097 + doe - 719468;
}

// "Z", or +HH:MM / -HH:MM, to the end of the text.
bool ParseZone(std::string_view text, std::size_t& at, int32_t& offset_seconds) {
    if (at < text.size() && text[at] == 'Z') {
        offset_seconds = 0;
        return ++at == text.size();
    }
    if (at >= text.size() || (text[at] != '+' && text[at] != '-')) return false;
    const int sign = text[at++] == '-' ? -1 : 1;
    int hours = 0, minutes = 0;
    if (!Digits(text, at, 2, hours) || !Expect(text, at, ':') || !Digits(text, at, 2, minutes))
        return false;
    if (minutes > 59 || hours * 60 + minutes > 18 * 60) return false;
    offset_seconds = sign * (hours * 3600 + minutes * 60);
    return at == text.size();
}

}  // namespace

bool ParseInstant(std::string_view text, Instant& out) {
    std::size_t at = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!Digits(text, at, 4, year) || !Expect(text, at, '-') || !Digits(text, at, 2, month) ||
        !Expect(text, at, '-') || !Digits(text, at, 2, day) || !Expect(text, at, 'T') ||
        !Digits(text, at, 2, hour) || !Expect(text, at, ':') || !Digits(text, at, 2, minute) ||
        !Expect(text, at, ':') || !Digits(text, at, 2, second))
        return false;
    // The month is tested before DaysInMonth uses it as an array index.
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 59)
        return false;
    int milliseconds = 0;
    if (at < text.size() && text[at] == '.') {
        ++at;
        int digits = 0;
        // Takes up to four digits so that a fourth is seen and refused below, while a long run
        // cannot overflow.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 4) {
            milliseconds = milliseconds * 10 + (text[at++] - '0');
            ++digits;
        }
        if (digits < 1 || digits > 3) return false;
        // Scales to milliseconds: ".25" reads as 25 with two digits and becomes 250.
        for (; digits < 3; ++digits) milliseconds *= 10;
    }
    int32_t offset = 0;
    if (!ParseZone(text, at, offset)) return false;
    const int64_t local_seconds =
        DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    // East is positive, so the offset is subtracted: 10:00 at +01:00 is 09:00 UTC.
    out.utc_milliseconds = (local_seconds - offset) * 1000 + milliseconds;
    out.utc_offset_seconds = offset;
    return true;
}

}  // namespace mf
