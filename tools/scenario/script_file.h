#pragma once

#include <cstddef>
#include <string>

namespace mf {

// The most a scenario script file may hold: hours of a recorded session.
inline constexpr std::size_t kMaxScriptBytes = 64u << 20;

// The whole of the script file at `path`, read through files::ReadWhole, without blocking: a pipe,
// a device, a socket or a folder in its place is refused before anything is read, and so is a file
// larger than kMaxScriptBytes (at most one byte past the bound is read). False with the reason in
// `error`, e.g. "is a pipe (FIFO), not a regular file". Standard input ("-") is read by the
// caller, as a stream.
bool ReadScriptFile(const std::string& path, std::string& text, std::string& error);

// The same for any file a tool reads back (a campaign's report): at most `max_bytes`, and
// `what` names the kind in the refusal ("a script"). On failure `missing` tells a file that is
// not there from one refused.
bool ReadRegularFile(const std::string& path, std::size_t max_bytes, const char* what,
                     std::string& text, std::string& error, bool* missing = nullptr);

}  // namespace mf
