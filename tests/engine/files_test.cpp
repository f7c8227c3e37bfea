// The one way the game replaces a file of its own: only over a regular file (or nothing), through
// a temporary file made afresh whatever stood at its name.
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/temp_folder.h"

namespace mf {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a lost file shows up as a mismatch
// with the expected text.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Files, AFileIsReplacedWholeWhateverStoodAtTheTemporaryName) {
    struct Case {
        const char* name;
        void (*plant)(const std::string& temp);
    };
    const Case cases[] = {
        {"nothing", [](const std::string&) {}},
        {"a stale temporary file", [](const std::string& temp) { std::ofstream(temp) << "old"; }},
        {"a dangling link", [](const std::string& temp) { fs::create_symlink("/nowhere", temp); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        const std::string path = folder.File("record.json");
        std::ofstream(path) << "before";
        c.plant(path + ".tmp");
        std::string error;
        // Stops at a failed replace and prints its reason, as the checks below would only repeat
        // the failure.
        ASSERT_TRUE(files::ReplaceWhole(path, "after", error)) << error;
        EXPECT_EQ(Read(path), "after");
        // symlink_status looks at the name itself. A plain exists(path) follows links and would
        // call a leftover dangling link absent.
        EXPECT_FALSE(fs::exists(fs::symlink_status(path + ".tmp")));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
    }
}

// A refusal must leave things as they were: the call returns false with the reason, what stood at
// the path keeps its kind, and no temporary file stays behind.
TEST(Files, NothingButARegularFileIsReplaced) {
    struct Case {
        const char* name;
        void (*plant)(const std::string& path);
        const char* why;
    };
    const Case cases[] = {
        {"a folder", [](const std::string& path) { fs::create_directory(path); },
         "is a folder, not a file"},
#ifndef __EMSCRIPTEN__  // node's file system makes no pipes
        {"a pipe", [](const std::string& path) { ::mkfifo(path.c_str(), 0644); },
         "is a pipe (FIFO), not a regular file"},
#endif
        {"a link", [](const std::string& path) { fs::create_symlink("/dev/null", path); },
         "is a symbolic link, which the game does not write through"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        const std::string path = folder.File("record.json");
        c.plant(path);
        // Taken without following links, so the link case records a link and not the device it
        // points to; replacing the link by a regular file would change this type.
        const fs::file_type before = fs::symlink_status(path).type();
        std::string error;
        EXPECT_FALSE(files::ReplaceWhole(path, "after", error));
        // The whole text is compared, so the reason carries no path; a caller that wants one has
        // to add it.
        EXPECT_EQ(error, c.why);
        EXPECT_EQ(fs::symlink_status(path).type(), before);
        EXPECT_FALSE(fs::exists(fs::symlink_status(path + ".tmp")));
    }
}

// A stale file or link at the temporary name is cleared away, but a folder there is not, even an
// empty one. The replace gives up before touching the real file, which keeps its old contents.
TEST(Files, AFolderAtTheTemporaryNameFailsTheReplaceAndLeavesTheFile) {
    test::TempFolder folder;
    const std::string path = folder.File("record.json");
    std::ofstream(path) << "before";
    fs::create_directory(path + ".tmp");
    std::string error;
    EXPECT_FALSE(files::ReplaceWhole(path, "after", error));
    // Only the start of the message is matched, leaving room for more detail after the name.
    EXPECT_NE(error.find("cannot remove the stale " + path + ".tmp"), std::string::npos) << error;
    EXPECT_EQ(Read(path), "before");
}

}  // namespace
}  // namespace mf
