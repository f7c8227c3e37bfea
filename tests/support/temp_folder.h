#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace mf::test {

// A folder of its own under the system's temporary folder, removed with everything in it, for
// a real profile file or a copy of content that one test or benchmark may spoil.
class TempFolder {
public:
    explicit TempFolder(const char* prefix = "mf_test") {
        namespace fs = std::filesystem;
        std::string pattern =
            (fs::temp_directory_path() / (std::string(prefix) + "_XXXXXX")).string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    // Empty when no folder could be made.
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace mf::test
