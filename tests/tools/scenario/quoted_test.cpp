#include "tools/scenario/quoted.h"

#include <gtest/gtest.h>

#include <string>

namespace mf {
namespace {

TEST(Quoted, LongTextIsCutAtACharacterBoundary) {
    const std::string sixty(60, 'a');
    struct Case {
        std::string text;
        char mark;
        std::string quoted;
    };
    const Case cases[] = {
        {"", '\'', "''"},
        {"warp", '"', "\"warp\""},
        {sixty, '\'', "'" + sixty + "'"},
        {sixty + "b", '\'', "'" + sixty + "...'"},
        // A two-byte character across the cut is left out whole, not split.
        {std::string(59, 'a') + "\xc3\xa9" + "z", '\'', "'" + std::string(59, 'a') + "...'"},
        {std::string(58, 'a') + "\xc3\xa9" + "z", '\'',
         "'" + std::string(58, 'a') + "\xc3\xa9...'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Quoted(c.text, c.mark), c.quoted);
    }
}

}  // namespace
}  // namespace mf
