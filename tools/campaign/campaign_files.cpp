#include "tools/campaign/campaign_files.h"

#include <sys/stat.h>

#include "platform/files.h"
#include "tools/scenario/script_file.h"

namespace mf::campaign_files {
namespace {

std::string NotRegular(mode_t mode) {
    if (S_ISREG(mode)) return {};
    if (S_ISDIR(mode)) return "is a folder, not a file";
    if (S_ISFIFO(mode)) return "is a pipe (FIFO), not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a regular file";
    if (S_ISSOCK(mode)) return "is a socket, not a regular file";
    if (S_ISLNK(mode)) return "is a symbolic link, which the game does not write through";
    return "is not a regular file";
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
    return files::ReplaceWhole(path, text, error);
}

}  // namespace mf::campaign_files
