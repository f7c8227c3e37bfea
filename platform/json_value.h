#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mf {

struct JsonMember;
struct JsonParseResult;

// What a parse does with a key that appears twice in one object.
enum class JsonRepeatedKeys {
    // The key keeps its first place and takes the later value (records the game wrote, read
    // back leniently).
    TakeTheLast,
    // The document is refused, naming the object and the key (content files).
    Refuse,
};

// A JSON document as plain values, for content files and small records. Objects keep their
// members in insertion order so that written text is byte-for-byte predictable.
class JsonValue {
public:
    enum class Kind { Null, Bool, Integer, Float, String, Array, Object };

    JsonValue() = default;
    static JsonValue Bool(bool value);
    static JsonValue Integer(int64_t value);
    static JsonValue Float(double value);
    static JsonValue String(std::string value);
    static JsonValue Array();
    static JsonValue Object();
    // Taking their items or members whole (the caller keeps keys unique).
    static JsonValue Array(std::vector<JsonValue> items);
    static JsonValue Object(std::vector<JsonMember> members);

    // Never fails: a syntax error comes back in the result, with its byte offset.
    static JsonParseResult Parse(std::string_view text,
                                 JsonRepeatedKeys repeated = JsonRepeatedKeys::TakeTheLast);
    // Compact text, no white space.
    std::string Dump() const;

    Kind kind() const { return kind_; }
    bool is_integer() const { return kind_ == Kind::Integer; }
    bool is_string() const { return kind_ == Kind::String; }
    bool is_array() const { return kind_ == Kind::Array; }
    bool is_object() const { return kind_ == Kind::Object; }

    bool bool_value() const { return bool_; }
    int64_t integer_value() const { return integer_; }
    double float_value() const { return float_; }
    const std::string& string_value() const { return string_; }
    const std::vector<JsonValue>& items() const { return items_; }
    const std::vector<JsonMember>& members() const { return members_; }

    // The member's value, or nullptr when this is not an object or has no such member.
    const JsonValue* Find(std::string_view key) const;
    void Append(JsonValue value);
    // Adds the member at the end (objects only; the caller keeps keys unique).
    void Add(std::string key, JsonValue value);

private:
    Kind kind_ = Kind::Null;
    bool bool_ = false;
    int64_t integer_ = 0;
    double float_ = 0;
    std::string string_;
    std::vector<JsonValue> items_;
    std::vector<JsonMember> members_;
};

struct JsonMember {
    std::string key;
    JsonValue value;
};

struct JsonParseResult {
    bool ok = false;
    JsonValue value;
    // Empty when ok; otherwise what is wrong and where, e.g. "syntax error at byte 17".
    std::string error;
};

}  // namespace mf
