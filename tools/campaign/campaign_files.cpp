#include "tools/campaign/campaign_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/scenario/script_file.h"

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
    bool missing = false;
    if (ReadRegularFile(path, kMaxReportBytes, "a report", text, error, &missing)) return true;
    if (missing) error.clear();
    return false;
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
