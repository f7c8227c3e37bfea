#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mf::files {

// What the game reads, and the most each kind may hold: far above any real file, low enough
// that a hostile one costs nothing to refuse.
struct FileKind {
    // Names the kind in a refusal: "a content file".
    std::string_view what;
    std::size_t max_bytes = 0;
};

inline constexpr FileKind kContentFile{.what = "a content file", .max_bytes = 1u << 20};
inline constexpr FileKind kRecordFile{.what = "a record of the data folder",
                                      .max_bytes = 256u << 10};
// The system's font: DejaVu Sans is about 0.7 MB; the largest CJK fonts stay under 32 MiB.
inline constexpr FileKind kFontFile{.what = "a font", .max_bytes = 32u << 20};

struct ReadResult {
    bool ok = false;
    // Nothing at the path (the one failure a caller may treat as "never written").
    bool missing = false;
    // Empty when ok; otherwise the path and why, e.g. "content/stats.json: is a pipe (FIFO),
    // not a regular file".
    std::string error;
};

// The whole of a regular file, read without ever blocking: a pipe, a device, a folder or a
// socket in its place is refused, and so is a file larger than the kind's bound (at most
// one byte past the bound is read). Links are followed for reading.
ReadResult ReadWhole(std::string_view path, const FileKind& kind, std::string& text);

// Replaces `path` with `text` whole or not at all: a temporary file beside it (`path`.tmp,
// made afresh, never followed), flushed, then renamed over it. Anything at `path` but a
// regular file (a link, a folder, a pipe) is refused and left as it is. On failure `error`
// holds the reason (without the path).
bool ReplaceWhole(const std::string& path, std::string_view text, std::string& error);

// What stands at `path` instead of a regular file, worded for a refusal ("is a pipe (FIFO),
// not a regular file"); empty for a regular file or nothing at all. A link is not followed.
std::string_view NotRegularAt(const std::string& path);

// A descriptor for appending to the regular file at `path` (made when missing), or -1 with
// the reason in `error`: a link is never followed, and anything but a regular file is
// refused. Writes to it never block on a pipe, since there can be none.
int OpenForAppend(const std::string& path, std::string& error);

// A descriptor for writing the regular file at `path` from its start (emptied, or made when
// missing), or -1 with the reason in `error`, as OpenForAppend: anything but a regular file
// or nothing at the path is refused before it is opened, and a link is never followed.
int OpenForWrite(const std::string& path, std::string& error);

}  // namespace mf::files
