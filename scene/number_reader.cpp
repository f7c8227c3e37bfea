/*
 * Turns parsed JSON values into floats and stops at the first one that is missing, of the wrong
 * kind or out of range. The vector readers go through the list reader, and list items and single
 * numbers both end in Checked, so one set of limits applies to them. A failure puts its message in
 * the caller's string and comes back as false or null, which callers can pass straight on.
 */
#include "scene/number_reader.h"

#include <cmath>

namespace mf {
namespace {

bool IsNumber(const JsonValue& value) {
    return value.is_integer() || value.kind() == JsonValue::Kind::Float;
}

}  // namespace

std::string NumberReader::Indexed(std::string_view path, std::size_t i) {
    return std::string(path) + "[" + std::to_string(i) + "]";
}

bool NumberReader::Fail(std::string_view path, std::string_view problem) {
    error_ = std::string(file_) + ": " + std::string(path) + ": " + std::string(problem);
    return false;
}

const JsonValue* NumberReader::Section(const JsonValue& root, std::string_view name,
                                       std::string_view what) {
    const JsonValue* found = root.Find(name);
    if (found && found->is_object()) return found;
    Fail(name, "expected an object of " + std::string(what));
    return nullptr;
}

bool NumberReader::Number(const JsonValue* value, std::string_view path, const NumberRange& range,
                          float& out) {
    if (!value || !IsNumber(*value)) return Fail(path, "expected a number");
    return Checked(*value, path, range, out);
}

bool NumberReader::Numbers(const JsonValue* value, std::string_view path, std::size_t count,
                           const NumberRange& range, float* out) {
    const std::string expected = "expected a list of " + std::to_string(count) + " numbers";
    if (!value || !value->is_array() || value->items().size() != count) return Fail(path, expected);
    for (std::size_t i = 0; i < count; ++i) {
        const JsonValue& item = value->items()[i];
        if (!IsNumber(item)) return Fail(path, expected);
        // Items go straight into the caller's array, so a bad item leaves the ones before it
        // already written.
        if (!Checked(item, Indexed(path, i), range, out[i])) return false;
    }
    return true;
}

bool NumberReader::Vec2At(const JsonValue* value, std::string_view path, const NumberRange& range,
                          Vec2& out) {
    float v[2];
    // The local array keeps `out` unchanged on failure: for [1, "x"] v[0] is already set when the
    // second item is refused.
    if (!Numbers(value, path, 2, range, v)) return false;
    out = {v[0], v[1]};
    return true;
}

bool NumberReader::Vec3At(const JsonValue* value, std::string_view path, const NumberRange& range,
                          Vec3& out) {
    float v[3];
    if (!Numbers(value, path, 3, range, v)) return false;
    out = {v[0], v[1], v[2]};
    return true;
}

// A double past the float range would become infinity (undefined in C++), so it is an error;
// the range is checked on the float, so that 1e-50 as a size reads as the 0 it is.
bool NumberReader::Checked(const JsonValue& value, std::string_view path, const NumberRange& range,
                           float& out) {
    const double wide =
        value.is_integer() ? static_cast<double>(value.integer_value()) : value.float_value();
    // Written as a negated <= so that a NaN, for which every comparison is false, is refused here
    // too and never reaches the cast.
    if (!(std::fabs(wide) <= kFloatMax)) return Fail(path, value.Dump() + " " + kAnyFloat.outside);
    const float narrow = static_cast<float>(wide);
    if (!range.Holds(narrow)) return Fail(path, value.Dump() + " " + range.outside);
    out = narrow;
    return true;
}

}  // namespace mf
