#include "platform/json_value.h"

#include <nlohmann/json.hpp>

#include <unordered_map>
#include <utility>

#include "platform/assert.h"

namespace mf {
namespace {

using Ordered = nlohmann::ordered_json;

// Deeper documents are refused: no content or record of ours nests more than a few levels,
// and writing a value back recurses.
constexpr int kMaxDepth = 64;

// Builds our values straight from the parser's events, so that every failure is worded
// by us with where it happened, and nothing the library throws leaves this file.
class Builder final : public nlohmann::json_sax<Ordered> {
public:
    explicit Builder(JsonRepeatedKeys repeated) : repeated_(repeated) {}

    bool null() override { return Put(JsonValue()); }
    bool boolean(bool value) override { return Put(JsonValue::Bool(value)); }
    bool number_integer(number_integer_t value) override { return Put(JsonValue::Integer(value)); }
    bool number_unsigned(number_unsigned_t value) override {
        return Put(value <= static_cast<uint64_t>(INT64_MAX)
                       ? JsonValue::Integer(static_cast<int64_t>(value))
                       : JsonValue::Float(static_cast<double>(value)));
    }
    bool number_float(number_float_t value, const string_t& /*text*/) override {
        return Put(JsonValue::Float(value));
    }
    bool string(string_t& value) override { return Put(JsonValue::String(std::move(value))); }
    // Binary values come only from binary formats, never from text.
    bool binary(binary_t& /*value*/) override { return Put(JsonValue()); }
    bool start_object(std::size_t /*size*/) override { return Open(true); }
    bool key(string_t& name) override {
        open_.back().key = std::move(name);
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t /*size*/) override { return Open(false); }
    bool end_array() override { return Close(); }

    bool parse_error(std::size_t position, const std::string& token,
                     const Ordered::exception& e) override {
        error_ = e.id == kNumberOverflow ? OutOfRange(position, token)
                                         : "syntax error at byte " + std::to_string(position);
        return false;
    }

    const std::string& error() const { return error_; }
    JsonValue& root() { return root_; }

private:
    // The library's id for a number that parses to an infinite double.
    static constexpr int kNumberOverflow = 406;

    // An object or list being read; its members or items are added when it closes.
    struct Frame {
        bool object = false;
        std::vector<JsonMember> members;
        std::vector<JsonValue> items;
        // The key of the member being read.
        std::string key;
        // Each key's member, once the object has more than kScanLimit.
        std::unordered_map<std::string, std::size_t> index;
    };
    static constexpr std::size_t kScanLimit = 16;

    bool Open(bool object) {
        if (open_.size() > static_cast<std::size_t>(kMaxDepth)) return TooDeep();
        Frame& frame = open_.emplace_back();
        frame.object = object;
        return true;
    }

    bool Close() {
        Frame done = std::move(open_.back());
        open_.pop_back();
        // The lists move over whole: no member or item is moved one by one again.
        return Put(done.object ? JsonValue::Object(std::move(done.members))
                               : JsonValue::Array(std::move(done.items)),
                   true);
    }

    bool Put(JsonValue value, bool closed = false) {
        if (open_.empty()) {
            root_ = std::move(value);
            return true;
        }
        if (!closed && open_.size() > static_cast<std::size_t>(kMaxDepth)) return TooDeep();
        Frame& parent = open_.back();
        if (!parent.object) {
            parent.items.push_back(std::move(value));
            return true;
        }
        // A repeated key keeps its first place and takes the later value, or is refused.
        if (JsonMember* member = Known(parent)) {
            if (repeated_ == JsonRepeatedKeys::Refuse) return Repeated();
            member->value = std::move(value);
            return true;
        }
        if (!parent.index.empty() || parent.members.size() == kScanLimit) {
            for (std::size_t i = parent.index.size(); i < parent.members.size(); ++i)
                parent.index.emplace(parent.members[i].key, i);
            parent.index.emplace(parent.key, parent.members.size());
        }
        parent.members.push_back(JsonMember{std::move(parent.key), std::move(value)});
        return true;
    }

    // The member of the key being read, if the object has one already: a scan while the
    // object is small, an index once it is not, so that no object costs quadratic time.
    static JsonMember* Known(Frame& frame) {
        if (!frame.index.empty()) {
            auto found = frame.index.find(frame.key);
            return found == frame.index.end() ? nullptr : &frame.members[found->second];
        }
        for (JsonMember& member : frame.members)
            if (member.key == frame.key) return &member;
        return nullptr;
    }

    // Named by the object that holds the key: where the frames above it stand.
    bool Repeated() {
        const std::string path = Path(open_.size() - 1);
        error_ = (path.empty() ? "the top-level object" : path) + ": the key \"" +
                 open_.back().key + "\" appears twice";
        return false;
    }

    bool TooDeep() {
        error_ = "nested more than " + std::to_string(kMaxDepth) + " levels deep";
        return false;
    }

    // Where the parser stands in the outer `frames` open values, e.g. "camera.position[1]";
    // empty at the top level.
    std::string Path(std::size_t frames) const {
        std::string path;
        for (std::size_t i = 0; i < frames; ++i) {
            const Frame& frame = open_[i];
            if (frame.object)
                path += (path.empty() ? "" : ".") + frame.key;
            else
                path += "[" + std::to_string(frame.items.size()) + "]";
        }
        return path;
    }

    std::string OutOfRange(std::size_t position, const std::string& token) const {
        const std::string shown = token.size() <= 40 ? token : token.substr(0, 37) + "...";
        const std::string path = Path(open_.size());
        return (path.empty() ? "" : path + ": ") + shown + " is outside -1.8e308..1.8e308 (byte " +
               std::to_string(position) + ")";
    }

    JsonRepeatedKeys repeated_;
    std::vector<Frame> open_;
    JsonValue root_;
    std::string error_;
};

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

JsonValue JsonValue::Array(std::vector<JsonValue> items) {
    JsonValue made = Array();
    made.items_ = std::move(items);
    return made;
}

JsonValue JsonValue::Object(std::vector<JsonMember> members) {
    JsonValue made = Object();
    made.members_ = std::move(members);
    return made;
}

JsonParseResult JsonValue::Parse(std::string_view text, JsonRepeatedKeys repeated) {
    JsonParseResult result;
    Builder builder(repeated);
    bool parsed = false;
    // The builder answers every failure the parser reports; the catch keeps anything else
    // the library might throw inside this function.
    try {
        parsed = Ordered::sax_parse(text.begin(), text.end(), &builder);
    } catch (const Ordered::exception&) {
        parsed = false;
    }
    if (!parsed) {
        result.error = builder.error().empty() ? "not readable as JSON" : builder.error();
        return result;
    }
    result.value = std::move(builder.root());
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
