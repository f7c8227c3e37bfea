#pragma once

#include <cstddef>
#include <string>

namespace mf::campaign_files {

// The most a report the campaign reads back may hold: thousands of levels' rows.
inline constexpr std::size_t kMaxReportBytes = 16u << 20;

// Why what stands at `path` is no file the campaign may write (a folder, a pipe, a device, a
// socket, a symbolic link), worded for a refusal; empty for a regular file or nothing.
std::string NotWritable(const std::string& path);

// The whole of the regular file at `path`, read through files::ReadWhole: without blocking
// and without reading past kMaxReportBytes + 1. False with the reason in `error` (empty when
// nothing is there).
bool ReadReport(const std::string& path, std::string& text, std::string& error);

// Replaces `path` whole or not at all, through files::ReplaceWhole: a temporary file made
// afresh beside it (O_EXCL, O_NOFOLLOW), written, flushed and renamed over it. Anything at
// `path` but a regular file is refused and left as it is. False with the reason in `error`.
bool ReplaceWhole(const std::string& path, const std::string& text, std::string& error);

}  // namespace mf::campaign_files
