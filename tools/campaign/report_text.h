#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// What the terminal table and the SVG chart both need to write a report's text and figures.
namespace mf::report_text {

// The summary lines count the levels won within this many tries.
constexpr int32_t kTriesCounted = 3;

// The length of the valid UTF-8 sequence at text[i], or 0 for a byte that starts none.
size_t Utf8Length(std::string_view text, size_t i);
// Control characters would move a terminal's cursor or break an XML document.
bool IsControl(unsigned char c);
// Battle seconds as the table and chart show them: a value that is not a number, or below
// zero, shows as 0.
double Seconds(double seconds);

}  // namespace mf::report_text
