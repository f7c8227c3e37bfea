#include "tools/scenario/script_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace mf {
namespace {

const char* NotRegular(mode_t mode) {
    if (S_ISREG(mode)) return nullptr;
    if (S_ISDIR(mode)) return "is a folder, not a file";
    if (S_ISFIFO(mode)) return "is a pipe (FIFO), not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a regular file";
    if (S_ISSOCK(mode)) return "is a socket, not a regular file";
    return "is not a regular file";
}

}  // namespace

bool ReadScriptFile(const std::string& path, std::string& text, std::string& error) {
    return ReadRegularFile(path, kMaxScriptBytes, "a script", text, error);
}

bool ReadRegularFile(const std::string& path, std::size_t max_bytes, const char* what,
                     std::string& text, std::string& error, bool* missing) {
    // Non-blocking, so that opening a pipe never waits for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (missing) *missing = fd < 0 && errno == ENOENT;
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat status {};
    bool ok = ::fstat(fd, &status) == 0;
    if (!ok) error = std::strerror(errno);
    if (const char* why = ok ? NotRegular(status.st_mode) : nullptr) {
        error = why;
        ok = false;
    }
    // Room for the stated size and one byte more, grown only while the file goes on.
    const std::size_t limit = max_bytes + 1;
    std::string read;
    std::size_t got = 0;
    if (ok)
        read.resize(
            std::min(limit, static_cast<std::size_t>(std::max<off_t>(status.st_size, 0)) + 1));
    while (ok && got < limit) {
        if (got == read.size()) read.resize(std::min(limit, read.size() * 2));
        const ssize_t n = ::read(fd, read.data() + got, read.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::strerror(errno);
            ok = false;
        } else if (n == 0) {
            break;
        } else {
            got += static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
    if (ok && got > max_bytes) {
        error =
            "is larger than " + std::to_string(max_bytes) + " bytes, the most " + what + " holds";
        ok = false;
    }
    if (!ok) return false;
    read.resize(got);
    text = std::move(read);
    return true;
}

}  // namespace mf
