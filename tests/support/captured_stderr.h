#pragma once

#include <string>

namespace mf::test {

// Standard error written from here on goes to a file until GetCapturedStderr hands it back,
// as GoogleTest's own capture does. Under node GoogleTest's cannot work: the browser build's
// file system makes dup2 reopen the file by its path (GoogleTest's is opened exclusively, so
// that fails) and close node's own standard error on the way. There the capture swaps the
// stream behind descriptor 2 instead.
void CaptureStderr();
std::string GetCapturedStderr();

}  // namespace mf::test
