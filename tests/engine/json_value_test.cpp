#include "platform/json_value.h"

#include <gtest/gtest.h>

#include <string>

namespace mf {
namespace {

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
    for (int i = 0; i < 40; ++i)
        many += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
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
        EXPECT_EQ(parsed.value.kind(), JsonValue::Kind::Null);
    }
}

TEST(JsonValue, ValuesUpToSixtyFourLevelsBelowTheTopAreRead) {
    EXPECT_TRUE(JsonValue::Parse(std::string(64, '[') + "1" + std::string(64, ']')).ok);
    EXPECT_TRUE(JsonValue::Parse(std::string(65, '[') + std::string(65, ']')).ok);
}

}  // namespace
}  // namespace mf
