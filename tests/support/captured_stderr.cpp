/*
 * Redirects standard error to a file between a start call and a collecting call, which must come
 * in that order. Natively both forward to GoogleTest; under Emscripten they swap the stream in
 * slot 2 of the file system's table and share the temporary file's path through CapturePath.
 */
#include "tests/support/captured_stderr.h"

#include <gtest/gtest.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>
#endif

namespace mf::test {

#ifndef __EMSCRIPTEN__
void CaptureStderr() {
    testing::internal::CaptureStderr();
}

std::string GetCapturedStderr() {
    return testing::internal::GetCapturedStderr();
}
#else
namespace {

// clang-format off
// Descriptor 2 becomes a stream on `path`; node's own standard error is kept, not closed.
EM_JS(int, mf_stderr_to_file, (const char* path), {
    try {
        var captured = FS.open(UTF8ToString(path), 'w');
        // Frees the table slot that open took; the stream object itself stays in use and is
        // renumbered, so that closing it later clears slot 2.
        FS.closeStream(captured.fd);
        captured.fd = 2;
        Module.mfUncapturedStderr = FS.streams[2];
        FS.streams[2] = captured;
        return 1;
    } catch (e) {
        return 0;
    }
});
EM_JS(void, mf_stderr_back, (), {
    if (!Module.mfUncapturedStderr) return;
    FS.close(FS.streams[2]);
    FS.streams[2] = Module.mfUncapturedStderr;
    Module.mfUncapturedStderr = null;
});
// clang-format on

std::string& CapturePath() {
    static std::string path;
    return path;
}

}  // namespace

void CaptureStderr() {
    // Text buffered before the capture goes to the old destination, not into the file.
    std::fflush(nullptr);
    std::string pattern = testing::TempDir() + "mf_captured_stderr_XXXXXX";
    // mkstemp fills in the X's in place and creates the file; just the name is needed, so its
    // descriptor is closed.
    const int fd = mkstemp(pattern.data());
    ASSERT_GE(fd, 0) << "no temporary file for standard error in " << testing::TempDir();
    close(fd);
    ASSERT_EQ(mf_stderr_to_file(pattern.c_str()), 1) << "standard error not captured";
    CapturePath() = pattern;
}

std::string GetCapturedStderr() {
    // Flushed while the file is still behind descriptor 2, or the last buffered text would miss
    // the capture.
    std::fflush(nullptr);
    mf_stderr_back();
    std::string& path = CapturePath();
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    in.close();
    std::remove(path.c_str());
    path.clear();
    return text.str();
}
#endif

}  // namespace mf::test
