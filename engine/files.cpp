#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/format.h"

namespace mf::files {
namespace {

// Closes a descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// What stands at a path instead of a regular file, worded for a refusal; empty for a
// regular file.
std::string_view NotRegular(mode_t mode) {
    if (S_ISREG(mode)) return {};
    if (S_ISDIR(mode)) return "is a folder, not a file";
    if (S_ISFIFO(mode)) return "is a pipe (FIFO), not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a regular file";
    if (S_ISSOCK(mode)) return "is a socket, not a regular file";
    if (S_ISLNK(mode)) return "is a symbolic link, which the game does not write through";
    return "is not a regular file";
}

bool WriteAll(int fd, std::string_view text, std::string& error) {
    const char* at = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, at, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            error = written < 0 ? std::strerror(errno) : "nothing was written";
            return false;
        }
        at += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// Writes a fresh temporary file: O_EXCL with O_NOFOLLOW, so that a link or file planted at
// its name is never written through.
bool WriteTemporary(const std::string& temp, std::string_view text, std::string& error) {
    Descriptor fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (fd.get() < 0) {
        error = std::strerror(errno);
        return false;
    }
    bool ok = WriteAll(fd.get(), text, error);
    if (ok && ::fsync(fd.get()) != 0) {
        error = std::strerror(errno);
        ok = false;
    }
    if (::close(fd.release()) != 0 && ok) {
        error = std::strerror(errno);
        ok = false;
    }
    return ok;
}

}  // namespace

std::string_view NotRegularAt(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return {};
    return NotRegular(status.st_mode);
}

ReadResult ReadWhole(std::string_view path, const FileKind& kind, std::string& text) {
    ReadResult result;
    const std::string name(path);
    auto fail = [&](std::string_view why) {
        result.error = Format("{}: {}", path, why);
        return result;
    };
    auto fail_errno = [&](int code) {
        return fail(Format("cannot be read ({})", std::strerror(code)));
    };
    // Non-blocking, so that opening a pipe never waits for a writer; nothing is read before
    // the opened file is known to be regular.
    Descriptor fd(::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        const int code = errno;
        result.missing = code == ENOENT;
        return fail_errno(code);
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) return fail_errno(errno);
    if (std::string_view why = NotRegular(status.st_mode); !why.empty()) return fail(why);
    // Room for the stated size and one byte more, grown only while the file goes on, and
    // never past one byte beyond the bound.
    const std::size_t limit = kind.max_bytes + 1;
    const auto stated = static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 0);
    std::string read(std::min(limit, stated + 1), '\0');
    std::size_t got = 0;
    while (got < limit) {
        if (got == read.size()) read.resize(std::min(limit, read.size() * 2));
        const ssize_t n = ::read(fd.get(), read.data() + got, read.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail_errno(errno);
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got > kind.max_bytes) {
        return fail(
            Format("is larger than {} bytes, the most {} may hold", kind.max_bytes, kind.what));
    }
    read.resize(got);
    text = std::move(read);
    result.ok = true;
    return result;
}

bool ReplaceWhole(const std::string& path, std::string_view text, std::string& error) {
    if (std::string_view why = NotRegularAt(path); !why.empty()) {
        error = std::string(why);
        return false;
    }
    const std::string temp = path + ".tmp";
    // A stale copy goes first (unlinking a link removes the link, never what it points to).
    if (::unlink(temp.c_str()) != 0 && errno != ENOENT) {
        error = Format("cannot remove the stale {} ({})", temp, std::strerror(errno));
        return false;
    }
    bool ok = WriteTemporary(temp, text, error);
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
        error = std::strerror(errno);
        ok = false;
    }
    // A folder that has just turned read-only keeps the partial copy too: say so, since the
    // reason alone reads as if nothing had been written.
    if (!ok && ::unlink(temp.c_str()) != 0 && errno != ENOENT)
        error += "; the partial copy " + temp + " cannot be removed either and is left behind";
    return ok;
}

namespace {

// Opens `path` for writing with `flags` added: never through a link, never blocking on a pipe
// (regular files ignore O_NONBLOCK), and kept only if what was opened is a regular file.
int OpenRegularForWriting(const std::string& path, int flags, std::string& error) {
    Descriptor fd(
        ::open(path.c_str(),
               O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | flags, 0644));
    if (fd.get() < 0) {
        const int code = errno;
        std::string_view why = NotRegularAt(path);
        error = why.empty() ? std::string(std::strerror(code)) : std::string(why);
        return -1;
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) {
        error = std::strerror(errno);
        return -1;
    }
    if (std::string_view why = NotRegular(status.st_mode); !why.empty()) {
        error = std::string(why);
        return -1;
    }
    return fd.release();
}

}  // namespace

int OpenForAppend(const std::string& path, std::string& error) {
    return OpenRegularForWriting(path, O_APPEND, error);
}

int OpenForWrite(const std::string& path, std::string& error) {
    // Asked first, so that a device is never even opened (and O_TRUNC never reaches one).
    if (std::string_view why = NotRegularAt(path); !why.empty()) {
        error = std::string(why);
        return -1;
    }
    return OpenRegularForWriting(path, O_TRUNC, error);
}

}  // namespace mf::files
