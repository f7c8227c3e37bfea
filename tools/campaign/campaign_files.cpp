/*
 * Checks, reads and replaces report files for the campaign command through the general file
 * helpers, with a size limit on reads.
 */
#include "tools/campaign/campaign_files.h"

#include "platform/files.h"
#include "tools/scenario/script_file.h"

namespace mf::campaign_files {

std::string NotWritable(const std::string& path) {
    return std::string(files::NotRegularAt(path));
}

bool ReadReport(const std::string& path, std::string& text, std::string& error) {
    bool missing = false;
    if (ReadRegularFile(path, kMaxReportBytes, "a report", text, error, &missing)) return true;
    // An empty error lets callers tell a missing file from an unreadable one.
    if (missing) error.clear();
    return false;
}

bool ReplaceWhole(const std::string& path, const std::string& text, std::string& error) {
    return files::ReplaceWhole(path, text, error);
}

}  // namespace mf::campaign_files
