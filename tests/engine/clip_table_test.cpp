/*
 * Feeds ClipTable::Parse small texts and the shipped clip list, then checks which clips Find gives
 * back or which line the error names.
 */
#include "engine/clip_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace mf {
namespace {

TEST(ClipTable, ReadsNamesAndLengthsSkippingComments) {
    ClipTable table;
    std::string error;
    // The text mixes a comment, a blank line, leading spaces, a tab separator and a CRLF ending,
    // so just the two clips may count.
    ASSERT_TRUE(table.Parse("# effects\nclick 0.08\n\n  merge\t0.5\r\n", error)) << error;
    EXPECT_EQ(table.size(), 2u);
    ASSERT_NE(table.Find("merge"), nullptr);
    EXPECT_FLOAT_EQ(table.Find("merge")->length, 0.5f);
    EXPECT_EQ(table.Find("win"), nullptr);
}

TEST(ClipTable, ABadLineIsNamedAndKeepsNothing) {
    const char* bad[] = {"click\n", "click fast\n", "click -1\n", "click 0.1s\n", "click nan\n"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        ClipTable table;
        std::string error;
        EXPECT_FALSE(table.Parse(std::string("merge 0.5\n") + text, error));
        EXPECT_NE(error.find("line 2"), std::string::npos);
        EXPECT_EQ(table.size(), 0u);
    }
}

TEST(ClipTable, TheShippedListHoldsEveryEffect) {
    std::ifstream file(MF_CONTENT_DIR "/sounds/clips.txt");
    ASSERT_TRUE(file) << "content/sounds/clips.txt is missing";
    std::stringstream text;
    text << file.rdbuf();
    ClipTable table;
    std::string error;
    ASSERT_TRUE(table.Parse(text.str(), error)) << error;
    for (const char* name :
         {"click", "spawn", "merge", "coin", "win", "lose", "animal_dies_e1", "animal_dies_e11"})
        EXPECT_NE(table.Find(name), nullptr) << name;
}

}  // namespace
}  // namespace mf
