/*
 * Stateless helpers that decide, byte by byte, which text is well formed and turn unusable
 * durations into 0.
 */
#include "tools/campaign/report_text.h"

#include <algorithm>
#include <cmath>

namespace mf::report_text {

size_t Utf8Length(std::string_view text, size_t i) {
    const auto at = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    // This read comes before the bounds test, so i must be below text.size().
    const unsigned char c = at(i);
    if (c < 0x80) return 1;
    size_t length = c >= 0xC2 && c <= 0xDF   ? 2
                    : c >= 0xE0 && c <= 0xEF ? 3
                    : c >= 0xF0 && c <= 0xF4 ? 4
                                             : 0;
    // Rejecting a cut-off sequence here keeps the reads below inside the text: E2 82 at the end
    // needs 3 bytes, has 2, and gives 0.
    if (length == 0 || i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k)
        if (at(i + k) < 0x80 || at(i + k) > 0xBF) return 0;
    // Overlong forms, surrogates and code points past U+10FFFF.
    if ((c == 0xE0 && at(i + 1) < 0xA0) || (c == 0xED && at(i + 1) > 0x9F) ||
        (c == 0xF0 && at(i + 1) < 0x90) || (c == 0xF4 && at(i + 1) > 0x8F))
        return 0;
    return length;
}

bool IsControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

double Seconds(double seconds) {
    // Infinity fails isfinite too, so it also becomes 0.
    return std::isfinite(seconds) ? std::max(seconds, 0.0) : 0;
}

}  // namespace mf::report_text
