#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mf {

// How much of a bad input a message shows.
constexpr std::size_t kQuotedBytes = 60;

// `text` between `mark`s for a message. Past kQuotedBytes it is cut (at a character boundary)
// and ends in "...", so a megabyte of bad input is never echoed in full. Its control bytes are
// escaped (see AppendTerminalSafe).
std::string Quoted(std::string_view text, char mark = '\'');

// Appends `text` as a terminal may show it: control characters (C0, DEL, C1) and backslashes
// are written as the JSON writer escapes them (\n, \t, \u001b), and a byte that is not UTF-8
// as U+FFFD, so input echoed in a message can never move the cursor, retitle the window or
// reprogram the terminal. `keep_newlines` leaves line breaks as they are, for whole messages.
void AppendTerminalSafe(std::string& out, std::string_view text, bool keep_newlines = false);

}  // namespace mf
