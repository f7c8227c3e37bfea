#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <type_traits>

#include "tools/scenario/number_text.h"

namespace mf {

// Command-line values read with the scripts' number grammar (number_text.h), checked on the
// text before CLI11 converts it: CLI11 alone takes hex, a '+', a '-' on an unsigned option
// (wrapping it), values past the type's range and "nan" inside any range. The value is shown
// as given: ParseErrorExit escapes the whole message for the terminal.
template <class T>
CLI::Validator WholeNumberOption(T low = std::numeric_limits<T>::min(),
                                 T high = std::numeric_limits<T>::max()) {
    static_assert(std::is_integral_v<T>);
    const std::string range = std::to_string(low) + ".." + std::to_string(high);
    return CLI::Validator(
        [low, high, range](const std::string& text) {
            T value{};
            if (ParseWholeNumber(text, value) != std::errc() || value < low || value > high)
                return "takes one whole number, " + range + ", not '" + text + "'";
            return std::string();
        },
        "INT");
}

inline CLI::Validator DecimalOption(double low, double high) {
    return CLI::Validator(
        [low, high](const std::string& text) {
            double value = 0;
            if (!ParseDecimalNumber(text, value) || value < low || value > high) {
                std::ostringstream message;
                message << "takes one finite number, " << low << " to " << high << ", not '" << text
                        << "'";
                return message.str();
            }
            return std::string();
        },
        "NUMBER");
}

}  // namespace mf
