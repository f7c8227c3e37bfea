/*
 * Checks DataFolder::Resolve, which takes the option as it is, or else appends mergefield to the
 * XDG folder or to .local/share under the home folder.
 */
#include "engine/data_folder.h"

#include <gtest/gtest.h>

namespace mf {
namespace {

TEST(DataFolder, TheOptionWinsThenXdgThenHome) {
    struct Case {
        const char* option;
        const char* xdg;
        const char* home;
        const char* expected;
    };
    // An XDG value that is null, empty or relative is passed over for the home folder; with no
    // home either, the result is empty.
    const Case cases[] = {
        {"/tmp/mine", "/x", "/home/p", "/tmp/mine"},
        {"", "/x/data", "/home/p", "/x/data/mergefield"},
        {"", nullptr, "/home/p", "/home/p/.local/share/mergefield"},
        {"", "", "/home/p", "/home/p/.local/share/mergefield"},
        {"", "relative/data", "/home/p", "/home/p/.local/share/mergefield"},
        {"", nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(DataFolder::Resolve(c.option, c.xdg, c.home), c.expected);
    }
}

}  // namespace
}  // namespace mf
