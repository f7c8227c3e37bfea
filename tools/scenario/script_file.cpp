#include "tools/scenario/script_file.h"

#include "platform/files.h"

namespace mf {
namespace {

// The reader's refusal without the path it starts with, and "cannot be read (REASON)" as the
// reason alone: the tools' messages name the path themselves.
std::string Reason(const std::string& path, std::string error) {
    if (error.starts_with(path + ": ")) error.erase(0, path.size() + 2);
    const std::string_view wrapped = "cannot be read (";
    if (error.starts_with(wrapped) && error.ends_with(")"))
        error = error.substr(wrapped.size(), error.size() - wrapped.size() - 1);
    return error;
}

}  // namespace

bool ReadScriptFile(const std::string& path, std::string& text, std::string& error) {
    return ReadRegularFile(path, kMaxScriptBytes, "a script", text, error);
}

bool ReadRegularFile(const std::string& path, std::size_t max_bytes, const char* what,
                     std::string& text, std::string& error, bool* missing) {
    const files::FileKind kind{.what = what, .max_bytes = max_bytes};
    const files::ReadResult read = files::ReadWhole(path, kind, text);
    if (missing) *missing = read.missing;
    if (read.ok) return true;
    error = Reason(path, read.error);
    return false;
}

}  // namespace mf
