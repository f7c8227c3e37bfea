#pragma once

#include <charconv>
#include <string_view>
#include <system_error>

namespace mf {

// The one grammar numbers are read with, in scripts and on the command lines of the programs
// alike: decimal digits, an optional leading '-', no '+', no spaces, no hex, no words for
// infinity or not-a-number. A whole number takes no fraction or exponent on top of that.

// std::errc() when all of `text` is one whole number that fits `out`; result_out_of_range when
// it is one that does not; invalid_argument otherwise.
template <class T>
std::errc ParseWholeNumber(std::string_view text, T& out) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return end == text.data() + text.size() ? error : std::errc::invalid_argument;
}

// True when all of `text` is one finite decimal number, read straight into `out` (a float is
// read as a float, so a recorded point replays to the same bits).
bool ParseDecimalNumber(std::string_view text, float& out);
bool ParseDecimalNumber(std::string_view text, double& out);

}  // namespace mf
