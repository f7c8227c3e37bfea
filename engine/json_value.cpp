#include "platform/json_value.h"

#include <nlohmann/json.hpp>

#include <utility>

#include "platform/assert.h"

namespace mf {
namespace {

using Ordered = nlohmann::ordered_json;

// Deeper documents are refused rather than converted recursively: no content or record of
// ours nests more than a few levels.
constexpr int kMaxDepth = 64;

bool Convert(const Ordered& from, JsonValue& to, int depth) {
    if (depth > kMaxDepth) return false;
    switch (from.type()) {
        case Ordered::value_t::boolean:
            to = JsonValue::Bool(from.get<bool>());
            return true;
        case Ordered::value_t::number_integer:
            to = JsonValue::Integer(from.get<int64_t>());
            return true;
        case Ordered::value_t::number_unsigned: {
            uint64_t value = from.get<uint64_t>();
            to = value <= static_cast<uint64_t>(INT64_MAX)
                     ? JsonValue::Integer(static_cast<int64_t>(value))
                     : JsonValue::Float(static_cast<double>(value));
            return true;
        }
        case Ordered::value_t::number_float:
            to = JsonValue::Float(from.get<double>());
            return true;
        case Ordered::value_t::string:
            to = JsonValue::String(from.get<std::string>());
            return true;
        case Ordered::value_t::array:
            to = JsonValue::Array();
            for (const Ordered& item : from) {
                JsonValue converted;
                if (!Convert(item, converted, depth + 1)) return false;
                to.Append(std::move(converted));
            }
            return true;
        case Ordered::value_t::object:
            to = JsonValue::Object();
            for (auto it = from.begin(); it != from.end(); ++it) {
                JsonValue converted;
                if (!Convert(it.value(), converted, depth + 1)) return false;
                to.Add(it.key(), std::move(converted));
            }
            return true;
        default:
            to = JsonValue();
            return true;
    }
}

Ordered ToOrdered(const JsonValue& value) {
    switch (value.kind()) {
        case JsonValue::Kind::Null:
            return nullptr;
        case JsonValue::Kind::Bool:
            return value.bool_value();
        case JsonValue::Kind::Integer:
            return value.integer_value();
        case JsonValue::Kind::Float:
            return value.float_value();
        case JsonValue::Kind::String:
            return value.string_value();
        case JsonValue::Kind::Array: {
            Ordered out = Ordered::array();
            for (const JsonValue& item : value.items()) out.push_back(ToOrdered(item));
            return out;
        }
        case JsonValue::Kind::Object: {
            Ordered out = Ordered::object();
            for (const JsonMember& member : value.members()) {
                out[member.key] = ToOrdered(member.value);
            }
            return out;
        }
    }
    return nullptr;
}

}  // namespace

JsonValue JsonValue::Bool(bool value) {
    JsonValue made;
    made.kind_ = Kind::Bool;
    made.bool_ = value;
    return made;
}

JsonValue JsonValue::Integer(int64_t value) {
    JsonValue made;
    made.kind_ = Kind::Integer;
    made.integer_ = value;
    return made;
}

JsonValue JsonValue::Float(double value) {
    JsonValue made;
    made.kind_ = Kind::Float;
    made.float_ = value;
    return made;
}

JsonValue JsonValue::String(std::string value) {
    JsonValue made;
    made.kind_ = Kind::String;
    made.string_ = std::move(value);
    return made;
}

JsonValue JsonValue::Array() {
    JsonValue made;
    made.kind_ = Kind::Array;
    return made;
}

JsonValue JsonValue::Object() {
    JsonValue made;
    made.kind_ = Kind::Object;
    return made;
}

JsonParseResult JsonValue::Parse(std::string_view text) {
    JsonParseResult result;
    Ordered parsed;
    // nlohmann reports positions only through its exception; it stays inside this function.
    try {
        parsed = Ordered::parse(text.begin(), text.end());
    } catch (const Ordered::parse_error& e) {
        result.error = "syntax error at byte " + std::to_string(e.byte);
        return result;
    } catch (const Ordered::exception& e) {
        result.error = e.what();
        return result;
    }
    if (!Convert(parsed, result.value, 0)) {
        result.value = JsonValue();
        result.error = "nested more than " + std::to_string(kMaxDepth) + " levels deep";
        return result;
    }
    result.ok = true;
    return result;
}

std::string JsonValue::Dump() const {
    // Invalid UTF-8 in a string is written with replacement characters instead of throwing.
    return ToOrdered(*this).dump(-1, ' ', false, Ordered::error_handler_t::replace);
}

const JsonValue* JsonValue::Find(std::string_view key) const {
    for (const JsonMember& member : members_) {
        if (member.key == key) return &member.value;
    }
    return nullptr;
}

void JsonValue::Append(JsonValue value) {
    MF_ASSERT(kind_ == Kind::Array, "Append is for arrays: make the value with JsonValue::Array()");
    items_.push_back(std::move(value));
}

void JsonValue::Add(std::string key, JsonValue value) {
    MF_ASSERT(kind_ == Kind::Object, "Add is for objects: make the value with JsonValue::Object()");
    members_.push_back(JsonMember{std::move(key), std::move(value)});
}

}  // namespace mf
