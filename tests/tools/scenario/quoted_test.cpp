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

// A message goes to a terminal: the bytes of a hostile line that would retitle it, clear it or
// reprogram its keys are written as the JSON writer escapes them, as content errors show them.
TEST(Quoted, ControlBytesAreEscapedNeverEchoed) {
    struct Case {
        std::string text;
        std::string quoted;
    };
    const Case cases[] = {
        {"\x1b]0;owned\x07", "'\\u001b]0;owned\\u0007'"},
        {"\x1b[2J\x1b[H", "'\\u001b[2J\\u001b[H'"},
        {"a\nb\rc\td\be\ff", "'a\\nb\\rc\\td\\be\\ff'"},
        {std::string("nul\0byte", 8), "'nul\\u0000byte'"},
        {"del\x7f", "'del\\u007f'"},
        // C1 controls as UTF-8 (U+009B is a CSI to some terminals), and a lone C1 byte.
        {"\xc2\x9b"
         "31m",
         "'\\u009b31m'"},
        {"\x9b"
         "31m",
         "'\xef\xbf\xbd"
         "31m'"},
        // A backslash is escaped too, so that an escape shown is always one we wrote.
        {"a\\u001b", "'a\\\\u001b'"},
        // Text that is printable stays as it is, UTF-8 included.
        {"caf\xc3\xa9 \xe2\x82\xac", "'caf\xc3\xa9 \xe2\x82\xac'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quoted);
        EXPECT_EQ(Quoted(c.text), c.quoted);
    }
    // The cut counts what was read, so a line of escapes stays short.
    const std::string quoted = Quoted(std::string(1 << 20, '\x1b'));
    EXPECT_LE(quoted.size(), 2 + 6 * kQuotedBytes + 3);
    EXPECT_EQ(quoted.find('\x1b'), std::string::npos);
}

}  // namespace
}  // namespace mf
