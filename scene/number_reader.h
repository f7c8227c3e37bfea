#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

#include "platform/json_value.h"
#include "platform/math.h"

namespace mf {

// The values a number of a scene file may take, and how a message says so.
struct NumberRange {
    double low;
    double high;
    bool low_open;
    const char* outside;

    bool Holds(double value) const {
        return (low_open ? value > low : value >= low) && value <= high;
    }
};

inline constexpr double kFloatMax = std::numeric_limits<float>::max();
inline constexpr NumberRange kAnyFloat{-kFloatMax, kFloatMax, false, "does not fit a float"};
// Sizes: a box of no extent cannot be touched, and a negative one is drawn inside out.
inline constexpr NumberRange kPositiveFloat{0, kFloatMax, true, "is not above 0"};

// Reads the numbers of a scene file (layout.json, theme.json) into floats, refusing what a
// float or the entry's range cannot hold; false leaves "FILE: PATH: problem" in `error`.
class NumberReader {
public:
    NumberReader(std::string_view file, std::string& error) : file_(file), error_(error) {}

    bool Fail(std::string_view path, std::string_view problem);
    // The object named `name` of `root`, e.g. "colours", or null after a failure.
    const JsonValue* Section(const JsonValue& root, std::string_view name, std::string_view what);
    bool Number(const JsonValue* value, std::string_view path, const NumberRange& range,
                float& out);
    // A list of exactly `count` numbers.
    bool Numbers(const JsonValue* value, std::string_view path, std::size_t count,
                 const NumberRange& range, float* out);
    bool Vec2At(const JsonValue* value, std::string_view path, const NumberRange& range, Vec2& out);
    bool Vec3At(const JsonValue* value, std::string_view path, const NumberRange& range, Vec3& out);

    static std::string Indexed(std::string_view path, std::size_t i);

private:
    bool Checked(const JsonValue& value, std::string_view path, const NumberRange& range,
                 float& out);

    std::string_view file_;
    std::string& error_;
};

}  // namespace mf
