#include "platform/json_value.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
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

// The common case read without the library: a document of plain ASCII strings, numbers and
// literals, fed to the builder as the library's parser would feed it, event for event. It
// gives up at the first thing it does not take whole (an escape beyond the simple ones, a
// byte past ASCII, an integer past 18 digits, any error at all): the library then reads the
// document again from the start, so that what it accepts and every message it words stay
// exactly as they were. The content files are read at every start, and the library's lexer
// was most of their cost.
class FastReader {
public:
    FastReader(std::string_view text, Builder& builder)
        : at_(text.data()), end_(text.data() + text.size()), builder_(builder) {}

    // True when the whole text is one value the builder took.
    bool Read() {
        SkipSpace();
        if (!Value()) return false;
        SkipSpace();
        return at_ == end_;
    }

private:
    void SkipSpace() {
        while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
    }

    bool Literal(std::string_view word) {
        if (static_cast<std::size_t>(end_ - at_) < word.size() ||
            std::string_view(at_, word.size()) != word)
            return false;
        at_ += word.size();
        return Ends();
    }

    // A token ends where the grammar may go on: anything else is the library's to judge.
    bool Ends() const {
        return at_ == end_ || *at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t' ||
               *at_ == ',' || *at_ == ']' || *at_ == '}' || *at_ == ':';
    }

    bool Value() {
        if (at_ == end_) return false;
        switch (*at_) {
            case '{':
                return Object();
            case '[':
                return Array();
            case '"': {
                std::string text;
                return String(text) && builder_.string(text);
            }
            case 't':
                return Literal("true") && builder_.boolean(true);
            case 'f':
                return Literal("false") && builder_.boolean(false);
            case 'n':
                return Literal("null") && builder_.null();
            default:
                return Number();
        }
    }

    bool Object() {
        ++at_;
        if (!builder_.start_object(static_cast<std::size_t>(-1))) return false;
        SkipSpace();
        if (at_ != end_ && *at_ == '}') {
            ++at_;
            return builder_.end_object();
        }
        while (true) {
            if (at_ == end_ || *at_ != '"') return false;
            std::string key;
            if (!String(key) || !builder_.key(key)) return false;
            SkipSpace();
            if (at_ == end_ || *at_ != ':') return false;
            ++at_;
            SkipSpace();
            if (!Value()) return false;
            SkipSpace();
            if (at_ == end_) return false;
            if (*at_ == '}') {
                ++at_;
                return builder_.end_object();
            }
            if (*at_ != ',') return false;
            ++at_;
            SkipSpace();
        }
    }

    bool Array() {
        ++at_;
        if (!builder_.start_array(static_cast<std::size_t>(-1))) return false;
        SkipSpace();
        if (at_ != end_ && *at_ == ']') {
            ++at_;
            return builder_.end_array();
        }
        while (true) {
            if (!Value()) return false;
            SkipSpace();
            if (at_ == end_) return false;
            if (*at_ == ']') {
                ++at_;
                return builder_.end_array();
            }
            if (*at_ != ',') return false;
            ++at_;
            SkipSpace();
        }
    }

    // Printable ASCII and the one-letter escapes; anything else goes to the library.
    bool String(std::string& text) {
        ++at_;
        const char* run = at_;
        while (at_ != end_) {
            const auto c = static_cast<unsigned char>(*at_);
            if (c == '"') {
                text.append(run, at_);
                ++at_;
                return true;
            }
            if (c < 0x20 || c >= 0x80) return false;
            if (c != '\\') {
                ++at_;
                continue;
            }
            text.append(run, at_);
            if (++at_ == end_) return false;
            switch (*at_) {
                case '"':
                    text += '"';
                    break;
                case '\\':
                    text += '\\';
                    break;
                case '/':
                    text += '/';
                    break;
                case 'b':
                    text += '\b';
                    break;
                case 'f':
                    text += '\f';
                    break;
                case 'n':
                    text += '\n';
                    break;
                case 'r':
                    text += '\r';
                    break;
                case 't':
                    text += '\t';
                    break;
                default:
                    return false;
            }
            run = ++at_;
        }
        return false;
    }

    // JSON's number grammar; an integer is the library's signed or unsigned event, a number
    // with a fraction or an exponent its floating one, correctly rounded as strtod rounds.
    bool Number() {
        const char* start = at_;
        const bool negative = *at_ == '-';
        if (negative) ++at_;
        if (at_ == end_ || *at_ < '0' || *at_ > '9') return false;
        if (*at_ == '0') {
            ++at_;
        } else {
            while (at_ != end_ && *at_ >= '0' && *at_ <= '9') ++at_;
        }
        const char* digits_end = at_;
        bool integer = true;
        if (at_ != end_ && *at_ == '.') {
            integer = false;
            ++at_;
            if (at_ == end_ || *at_ < '0' || *at_ > '9') return false;
            while (at_ != end_ && *at_ >= '0' && *at_ <= '9') ++at_;
        }
        if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
            integer = false;
            ++at_;
            if (at_ != end_ && (*at_ == '+' || *at_ == '-')) ++at_;
            if (at_ == end_ || *at_ < '0' || *at_ > '9') return false;
            while (at_ != end_ && *at_ >= '0' && *at_ <= '9') ++at_;
        }
        if (!Ends()) return false;
        if (integer) {
            const char* first = start + (negative ? 1 : 0);
            if (digits_end - first > 18) return false;
            uint64_t value = 0;
            for (const char* d = first; d != digits_end; ++d)
                value = value * 10 + static_cast<uint64_t>(*d - '0');
            return negative ? builder_.number_integer(-static_cast<int64_t>(value))
                            : builder_.number_unsigned(value);
        }
        double value = 0;
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
        const auto [stop, failure] = std::from_chars(start, at_, value);
        if (failure != std::errc() || stop != at_ || !std::isfinite(value)) return false;
#else
        // The browser build's C++ library reads no floating number with from_chars: strtod,
        // as the library's own parser does there (the page sets no locale).
        const std::string token(start, at_);
        char* stop = nullptr;
        value = std::strtod(token.c_str(), &stop);
        if (stop != token.c_str() + token.size() || !std::isfinite(value)) return false;
#endif
        const std::string no_text;
        return builder_.number_float(value, no_text);
    }

    const char* at_;
    const char* end_;
    Builder& builder_;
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
    if (Builder fast(repeated); FastReader(text, fast).Read()) {
        result.value = std::move(fast.root());
        result.ok = true;
        return result;
    }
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
