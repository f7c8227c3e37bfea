/*
 * Checks how ContentFolder picks the folder the game's content is read from. Candidates is tested
 * on paths alone, while Find runs against a temporary tree that each test fills, where a folder
 * counts once it holds a stats.json file. Both follow the same order: content beside the program,
 * then the path relative to the program, then the configured folder. A folder given by option goes
 * ahead of them.
 */
#include "engine/content_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace mf {
namespace {

namespace fs = std::filesystem;

// from_program is joined to the program's own folder, so /opt/mf/bin with ../share/mergefield
// gives /opt/mf/share/mergefield; installed is used as it stands.
const ContentPlaces kPlaces{.from_program = "../share/mergefield",
                            .installed = "/usr/local/share/mergefield"};

TEST(ContentFolder, BesideTheProgramThenItsPrefixThenTheConfiguredOne) {
    struct Case {
        const char* program;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        // An install moved to another prefix.
        {"/opt/mf/bin/mergefield-sim",
         {"/opt/mf/bin/content", "/opt/mf/share/mergefield", "/usr/local/share/mergefield"}},
        // Installed where it was configured to be: that folder is named once.
        {"/usr/local/bin/mergefield", {"/usr/local/bin/content", "/usr/local/share/mergefield"}},
        // A build tree.
        {"/src/build/dev/app/sim/mergefield-sim",
         {"/src/build/dev/app/sim/content", "/src/build/dev/app/share/mergefield",
          "/usr/local/share/mergefield"}},
        // A program at the root of the file system.
        {"/mergefield", {"/content", "/share/mergefield", "/usr/local/share/mergefield"}},
        // No path of its own (no /proc), or a relative one: only the configured folder.
        {"", {"/usr/local/share/mergefield"}},
        {"bin/mergefield", {"/usr/local/share/mergefield"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(ContentFolder::Candidates(c.program, kPlaces), c.expected);
    }
}

class ContentFolderOnDisk : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the six X's in place, so it needs a writable buffer
        // rather than a literal.
        std::string pattern = (fs::temp_directory_path() / "mf_content_XXXXXX").string();
        root_ = mkdtemp(pattern.data());
        fs::create_directories(root_ / "bin");
        // The configured folder lies under the temporary root too, so content installed on the
        // machine running the tests cannot change the result.
        places_ = {.from_program = "../share/mergefield",
                   .installed = (root_ / "configured/share/mergefield").string()};
    }
    void TearDown() override { fs::remove_all(root_); }

    void Fill(const fs::path& folder) {
        fs::create_directories(folder);
        std::ofstream(folder / "stats.json") << "{}";
    }
    // No file is made at bin/mergefield; its path alone gives the folders to try.
    std::string Find(const std::string& option, std::string& error) {
        return ContentFolder::Find(option, (root_ / "bin/mergefield").string(), places_, error);
    }

    fs::path root_;
    ContentPlaces places_;
};

TEST_F(ContentFolderOnDisk, TheFirstFolderThatHoldsContentIsUsed) {
    struct Case {
        std::vector<std::string> filled;  // under the root
        std::string expected;
    };
    const Case cases[] = {
        {{"bin/content", "share/mergefield", "configured/share/mergefield"}, "bin/content"},
        {{"share/mergefield", "configured/share/mergefield"}, "share/mergefield"},
        {{"configured/share/mergefield"}, "configured/share/mergefield"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        for (const std::string& folder : c.filled) Fill(root_ / folder);
        std::string error;
        EXPECT_EQ(Find("", error), (root_ / c.expected).string());
        EXPECT_EQ(error, "");
        // The next case needs an empty tree: bin/content left over from the first case would win
        // the second one as well.
        for (const std::string& folder : c.filled) fs::remove_all(root_ / folder);
    }
}

TEST_F(ContentFolderOnDisk, AFolderWithoutStatsDoesNotCount) {
    // Sounds alone, or a stats.json that is a folder, are not content.
    fs::create_directories(root_ / "bin/content/sounds");
    // This makes a folder named stats.json, so a check for mere existence would accept
    // share/mergefield here.
    fs::create_directories(root_ / "share/mergefield/stats.json");
    Fill(root_ / "configured/share/mergefield");
    std::string error;
    EXPECT_EQ(Find("", error), places_.installed);
}

TEST_F(ContentFolderOnDisk, NoContentNamesEveryFolderTried) {
    std::string error;
    // An empty result marks the failure, and the error then lists the folders in the order they
    // were tried.
    EXPECT_EQ(Find("", error), "");
    EXPECT_EQ(error, "no game content (stats.json) in any of these folders: " +
                         (root_ / "bin/content").string() + ", " +
                         (root_ / "share/mergefield").string() + ", " + places_.installed +
                         "; name the folder with --content-dir DIR");
}

TEST_F(ContentFolderOnDisk, TheOptionWinsEvenWhereNothingIs) {
    Fill(root_ / "bin/content");
    std::string error;
    // Its loader says what is missing there; nothing else is looked at.
    EXPECT_EQ(Find("/nonexistent", error), "/nonexistent");
    EXPECT_EQ(error, "");
}

}  // namespace
}  // namespace mf
