/*
 * Tests JsonValue::Parse and Dump, first on fixed texts with exact results and error messages,
 * then against nlohmann's ordered_json as a reference. For the comparison, Document builds random
 * texts recursively from Scalar and Space, and the last test damages about half of them by one
 * byte. Both parsers must agree on whether a text is valid, and for valid ones the two dumps must
 * be equal once HeldAsOurs has adjusted the library's large integers.
 */
#include "platform/json_value.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace mf {
namespace {

// "b" stays ahead of "a", so members keep the order of the text and are not sorted. The large
// number is 2^64 - 1, which does not fit a signed 64-bit integer and comes back as the nearest
// double.
TEST(JsonValue, ReadsNestedValuesInTheirOrder) {
    JsonParseResult parsed =
        JsonValue::Parse(R"({"b":[1,-2,2.5,"x",true,null],"a":{"big":18446744073709551615}})");
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.value.Dump(),
              R"({"b":[1,-2,2.5,"x",true,null],"a":{"big":1.8446744073709552e+19}})");
}

TEST(JsonValue, ARepeatedKeyKeepsItsPlaceAndTakesTheLastValue) {
    JsonParseResult parsed = JsonValue::Parse(R"({"a":1,"b":2,"a":3})");
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.value.Dump(), R"({"a":3,"b":2})");
}

TEST(JsonValue, ARepeatedKeyIsRefusedWhereAsked) {
    struct Case {
        std::string text;
        std::string error;
    };
    // Past sixteen members an object finds its keys through an index: both ways are tried.
    std::string many = "{";
    // Leaves the object open after a trailing comma, so each use must add one last member and the
    // closing brace. Adding "k3" or "k39" repeats an early or the latest key, while "k40" makes 41
    // distinct ones.
    for (int i = 0; i < 40; ++i)
        many += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    // The path in a message names the object that holds the repeated key, not the key's own
    // position; the outermost object has no path and is named in words.
    const Case cases[] = {
        {R"({"a":1,"b":2,"a":3})", R"(the top-level object: the key "a" appears twice)"},
        {R"({"levels":[{"e":[{"evolution":0,"evolution":9}]}]})",
         R"(levels[0].e[0]: the key "evolution" appears twice)"},
        {R"([{}, {"x":{"y":null,"y":{}}}])", R"([1].x: the key "y" appears twice)"},
        {many + "\"k3\":0}", R"(the top-level object: the key "k3" appears twice)"},
        {many + "\"k39\":0}", R"(the top-level object: the key "k39" appears twice)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        JsonParseResult parsed = JsonValue::Parse(c.text, JsonRepeatedKeys::Refuse);
        EXPECT_FALSE(parsed.ok);
        EXPECT_EQ(parsed.error, c.error);
        // Read leniently, the later value wins.
        EXPECT_TRUE(JsonValue::Parse(c.text).ok);
    }
    JsonParseResult distinct = JsonValue::Parse(many + "\"k40\":40}", JsonRepeatedKeys::Refuse);
    ASSERT_TRUE(distinct.ok) << distinct.error;
    EXPECT_EQ(distinct.value.members().size(), 41u);
    EXPECT_EQ(distinct.value.Find("k40")->integer_value(), 40);
}

TEST(JsonValue, EachFailureIsWordedWithWhereItHappened) {
    struct Case {
        std::string text;
        std::string error;
    };
    const std::string deep_list = std::string(66, '[') + std::string(66, ']');
    const std::string deep_number = std::string(65, '[') + "1" + std::string(65, ']');
    // Bytes count from 1. A syntax error names the offending byte, or the one after the end when
    // the text stops short: the second text has 11 bytes and fails at 12. A number out of range is
    // reported at its last byte, so 1e400 gives 5, and a very long one is cut short in the
    // message.
    const Case cases[] = {
        {"", "syntax error at byte 1"},
        {R"({"a": [1, 2)", "syntax error at byte 12"},
        {R"({"a": 1} x)", "syntax error at byte 10"},
        {"1e400", "1e400 is outside -1.8e308..1.8e308 (byte 5)"},
        {R"({"camera": {"position": [0, -1e999, 0]}})",
         "camera.position[1]: -1e999 is outside -1.8e308..1.8e308 (byte 34)"},
        {R"([{"a": 1}, {"b": [2, 3e500]}])",
         "[1].b[1]: 3e500 is outside -1.8e308..1.8e308 (byte 26)"},
        {"[1" + std::string(100, '0') + "e400]",
         "[0]: 1000000000000000000000000000000000000... is outside -1.8e308..1.8e308 (byte 106)"},
        {deep_list, "nested more than 64 levels deep"},
        {deep_number, "nested more than 64 levels deep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        JsonParseResult parsed = JsonValue::Parse(c.text);
        EXPECT_FALSE(parsed.ok);
        EXPECT_EQ(parsed.error, c.error);
        // A failed parse hands back Null, not the part that was read before the error.
        EXPECT_EQ(parsed.value.kind(), JsonValue::Kind::Null);
    }
}

TEST(JsonValue, ValuesUpToSixtyFourLevelsBelowTheTopAreRead) {
    // The outermost list is level 0, so the number inside 64 lists sits at level 64, the deepest
    // allowed. Of 65 empty lists the innermost is also at level 64. One more list in either text
    // is refused, as the test above shows.
    EXPECT_TRUE(JsonValue::Parse(std::string(64, '[') + "1" + std::string(64, ']')).ok);
    EXPECT_TRUE(JsonValue::Parse(std::string(65, '[') + std::string(65, ']')).ok);
}

// Most documents are read by a reader of our own before the library sees them; it must read
// every one as the library does. A seeded stream of small documents, most of them valid, many
// with one byte changed, each compared with the library's own reading (which, like ours, keeps
// a repeated key's first place and takes its last value).
std::string Scalar(std::mt19937& random) {
    // Many entries sit at the edges of number handling: 3e-310 is subnormal, 1e-400 underflows to
    // zero, 1e400 overflows and makes the text invalid, and the long integers lie on both sides of
    // the signed and unsigned 64-bit limits.
    static const char* const kScalars[] = {"0",
                                           "-0",
                                           "12",
                                           "-7",
                                           "1.5",
                                           "-2.25e3",
                                           "1e-5",
                                           "1E+2",
                                           "0.125",
                                           "3e-310",
                                           "1e-400",
                                           "123456789012345678",
                                           "-123456789012345678",
                                           "1234567890123456789",
                                           "18446744073709551615",
                                           "18446744073709551616",
                                           "-9223372036854775808",
                                           "1e400",
                                           "true",
                                           "false",
                                           "null",
                                           R"("")",
                                           R"("a b")",
                                           R"("\n\t\"\\\/\b\f\r")",
                                           R"("\u00e9\ud83d\ude00")",
                                           "\"\xc3\xa9\"",
                                           "\"\x7f\""};
    return kScalars[random() % std::size(kScalars)];
}

std::string Space(std::mt19937& random) {
    static const char* const kSpaces[] = {"", "", "", " ", "\n  ", "\t", "\r\n"};
    return kSpaces[random() % std::size(kSpaces)];
}

std::string Document(std::mt19937& random, int depth) {
    // Depth 4 forces a scalar, which ends the recursion; containers therefore nest at most four
    // deep, well inside the parser's limit of 64 levels.
    const unsigned kind = depth >= 4 ? 2 : random() % 3;
    if (kind == 2) return Scalar(random);
    const int count = static_cast<int>(random() % 4);
    std::string text = kind == 0 ? "{" : "[";
    for (int i = 0; i < count; ++i) {
        text += Space(random);
        // With only three possible keys, an object of three members repeats one in 21 of 27 draws,
        // so the rule for repeated keys is exercised often.
        if (kind == 0) text += "\"k" + std::to_string(random() % 3) + "\"" + Space(random) + ":";
        text += Space(random) + Document(random, depth + 1) + Space(random);
        if (i + 1 < count) text += ",";
    }
    return text + (kind == 0 ? "}" : "]");
}

using Library = nlohmann::ordered_json;

// Our values hold an integer past INT64_MAX as a double, where the library keeps the integer
// (ReadsNestedValuesInTheirOrder): the library's reading, so held.
void HeldAsOurs(Library& value) {
    // The library stores integers without a minus sign as unsigned, so the size check matters:
    // 1234567890123456789 stays an integer, while 18446744073709551615 becomes a double. Negative
    // integers are never touched.
    if (value.is_number_unsigned() && value.get<uint64_t>() > uint64_t{INT64_MAX})
        value = static_cast<double>(value.get<uint64_t>());
    else if (value.is_structured())
        for (Library& item : value) HeldAsOurs(item);
}

TEST(JsonValue, ReadsEveryDocumentAsTheLibraryDoes) {
    static const char kBytes[] = "{}[],:\" -.eE+0159tfnulx\\\x01\x80";
    std::mt19937 random(29);
    int valid = 0;
    for (int i = 0; i < 8000; ++i) {
        std::string text = Space(random) + Document(random, 0) + Space(random);
        // The check for empty text keeps the modulo below from dividing by zero.
        if (random() % 2 == 0 && !text.empty()) {
            const std::size_t at = random() % text.size();
            // Leaves out the terminating zero of the string literal, so a NUL byte is never
            // chosen.
            const char byte = kBytes[random() % (sizeof(kBytes) - 1)];
            // Replaces, inserts or removes one byte. The result may still be valid, for example
            // when one digit replaces another, so validity is asked of the library and not
            // assumed.
            switch (random() % 3) {
                case 0:
                    text[at] = byte;
                    break;
                case 1:
                    text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), byte);
                    break;
                default:
                    text.erase(at, 1);
            }
        }
        SCOPED_TRACE(text);
        const JsonParseResult ours = JsonValue::Parse(text);
        // Asked before parsing because Library::parse throws on invalid text, while accept only
        // returns false.
        const bool accepted = Library::accept(text);
        ASSERT_EQ(ours.ok, accepted) << ours.error;
        if (!accepted) continue;
        ++valid;
        Library theirs = Library::parse(text);
        HeldAsOurs(theirs);
        // The arguments ask for compact output with non-ASCII characters left unescaped, and for
        // invalid UTF-8 to be replaced instead of throwing. Comparing the dumps checks values,
        // member order and number formatting together.
        ASSERT_EQ(ours.value.Dump(),
                  theirs.dump(-1, ' ', false, Library::error_handler_t::replace));
    }
    // Rejected texts skip the dump comparison, so without this floor a generator that produced
    // mostly invalid texts would pass while comparing almost nothing.
    EXPECT_GT(valid, 4000) << "most documents of the stream are valid";
}

}  // namespace
}  // namespace mf
