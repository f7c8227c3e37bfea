// The desktop's opener hands the address to the system's opener program as one argument, with
// no shell between: a fake opener on PATH records the arguments it was started with.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/system_url_opener.h"
#include "tests/support/temp_folder.h"

namespace mf {
namespace {

// Puts a fake "xdg-open" first on PATH for the test's life: it writes each argument it gets,
// NUL-terminated, to `argv` in its folder.
class FakeOpener {
public:
    FakeOpener() {
        const std::string script = folder_.File("xdg-open");
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '"
                              << folder_.File("argv") << "'\n";
        chmod(script.c_str(), 0755);
        const char* path = std::getenv("PATH");
        saved_ = path ? path : "";
        setenv("PATH", (folder_.path() + ":" + saved_).c_str(), 1);
    }
    ~FakeOpener() { setenv("PATH", saved_.c_str(), 1); }

    // The arguments of the last start; nothing if it never ran.
    std::vector<std::string> Arguments() const {
        std::ifstream in(folder_.File("argv"), std::ios::binary);
        std::vector<std::string> words;
        for (std::string word; std::getline(in, word, '\0');) words.push_back(word);
        return words;
    }
    bool Ran() const { return std::filesystem::exists(folder_.File("argv")); }
    const test::TempFolder& folder() const { return folder_; }

private:
    test::TempFolder folder_{"mf_opener"};
    std::string saved_;
};

TEST(SystemUrlOpener, AnAddressWithShellMetacharactersReachesTheOpenerAsOneArgument) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the desktop's opener starts a program; the browser build opens a tab";
#endif
    FakeOpener fake;
    const std::string marker = fake.folder().File("ran_a_shell");
    const std::string address = "https://example.com/p?a=1&b=2;touch " + marker + " $(touch " +
                                marker + ") `touch " + marker + "` | cat > " + marker + " 'q\" *\n";
    SystemUrlOpener opener;
    ASSERT_TRUE(opener.Open(address));
    opener.WaitForAll();
    EXPECT_EQ(fake.Arguments(), std::vector<std::string>{address});
    EXPECT_FALSE(std::filesystem::exists(marker)) << "nothing in the address was run";
}

TEST(SystemUrlOpener, RefusesAnAddressThatReadsAsAnOptionOrIsEmpty) {
    FakeOpener fake;
    SystemUrlOpener opener;
    for (const std::string& address : {std::string("--help"), std::string("-x https://example.com"),
                                       std::string(), std::string("https://a\0b", 11)}) {
        EXPECT_FALSE(opener.Open(address)) << address;
    }
    opener.WaitForAll();
    EXPECT_FALSE(fake.Ran());
}

TEST(SystemUrlOpener, AMissingOpenerProgramIsReportedNotThrown) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the desktop's opener starts a program; the browser build opens a tab";
#endif
    SystemUrlOpener opener("mergefield-no-such-opener-program");
    EXPECT_FALSE(opener.Open("https://example.com"));
}

}  // namespace
}  // namespace mf
