#include "tools/campaign/campaign_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace mf::campaign_files {
namespace {

std::string NotRegular(mode_t mode) {
    if (S_ISREG(mode)) return {};
    if (S_ISDIR(mode)) return "is a folder, not a file";
    if (S_ISFIFO(mode)) return "is a pipe (FIFO), not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a regular file";
    if (S_ISSOCK(mode)) return "is a socket, not a regular file";
    if (S_ISLNK(mode)) return "is a symbolic link, which the campaign does not write through";
    return "is not a regular file";
}

// Closes a descriptor when it goes out of scope.
struct Descriptor {
    explicit Descriptor(int opened) : fd(opened) {}
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd;
};

bool WriteAll(int fd, const std::string& text, std::string& error) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            error = written < 0 ? std::strerror(errno) : "nothing was written";
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

std::string NotWritable(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return {};
    return NotRegular(status.st_mode);
}

bool ReadReport(const std::string& path, std::string& text, std::string& error) {
    // Non-blocking, so that a pipe never waits for a writer; nothing is read before the opened
    // file is known to be regular.
    Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.fd < 0) {
        error = errno == ENOENT ? std::string() : std::string(std::strerror(errno));
        return false;
    }
    struct stat status {};
    if (::fstat(file.fd, &status) != 0) {
        error = std::strerror(errno);
        return false;
    }
    if (error = NotRegular(status.st_mode); !error.empty()) return false;
    // Room for the stated size and one byte more, grown only while the file goes on, never
    // past one byte beyond the bound.
    const std::size_t limit = kMaxReportBytes + 1;
    const auto stated = static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 0);
    std::string read(std::min(limit, stated + 1), '\0');
    std::size_t got = 0;
    while (got < limit) {
        if (got == read.size()) read.resize(std::min(limit, read.size() * 2));
        const ssize_t n = ::read(file.fd, read.data() + got, read.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::strerror(errno);
            return false;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got > kMaxReportBytes) {
        error =
            "is larger than " + std::to_string(kMaxReportBytes) + " bytes, the most a report holds";
        return false;
    }
    read.resize(got);
    text = std::move(read);
    return true;
}

bool ReplaceWhole(const std::string& path, const std::string& text, std::string& error) {
    if (error = NotWritable(path); !error.empty()) return false;
    const std::string temporary = path + ".tmp";
    // A stale temporary goes first: unlinking a link removes the link, never its target.
    if (::unlink(temporary.c_str()) != 0 && errno != ENOENT) {
        error = "cannot remove the stale " + temporary + " (" + std::strerror(errno) + ")";
        return false;
    }
    bool ok = false;
    {
        Descriptor file(
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (file.fd < 0) {
            error = std::strerror(errno);
            return false;
        }
        ok = WriteAll(file.fd, text, error);
        if (ok && ::fsync(file.fd) != 0) {
            error = std::strerror(errno);
            ok = false;
        }
        const int closed = ::close(file.fd);
        file.fd = -1;
        if (ok && closed != 0) {
            error = std::strerror(errno);
            ok = false;
        }
    }
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = std::strerror(errno);
        ok = false;
    }
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

}  // namespace mf::campaign_files
