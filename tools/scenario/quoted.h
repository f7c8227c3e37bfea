#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mf {

// How much of a bad input a message shows.
constexpr std::size_t kQuotedBytes = 60;

// `text` between `mark`s for a message. Past kQuotedBytes it is cut (at a character boundary)
// and ends in "...", so a megabyte of bad input is never echoed in full.
std::string Quoted(std::string_view text, char mark = '\'');

}  // namespace mf
