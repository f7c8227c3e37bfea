#include "tools/scenario/number_text.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <type_traits>

namespace mf {
namespace {

template <class T>
bool ParseDecimal(std::string_view text, T& out) {
#if defined(__cpp_lib_to_chars)
    const char* last = text.data() + text.size();
    auto [end, error] = std::from_chars(text.data(), last, out, std::chars_format::general);
    return error == std::errc() && end == last && std::isfinite(out);
#else
    // The browser build's library has no floating from_chars: strtof/strtod (correctly
    // rounded, in the "C" locale there) with from_chars's grammar: no spaces, no '+', no hex.
    if (text.empty() || text[0] == '+' || std::isspace(static_cast<unsigned char>(text[0])) ||
        text.find_first_of("xXpP") != std::string_view::npos)
        return false;
    const std::string copy(text);
    char* end = nullptr;
    errno = 0;
    if constexpr (std::is_same_v<T, float>)
        out = std::strtof(copy.c_str(), &end);
    else
        out = std::strtod(copy.c_str(), &end);
    return errno == 0 && end == copy.c_str() + copy.size() && std::isfinite(out);
#endif
}

}  // namespace

bool ParseDecimalNumber(std::string_view text, float& out) {
    return ParseDecimal(text, out);
}

bool ParseDecimalNumber(std::string_view text, double& out) {
    return ParseDecimal(text, out);
}

}  // namespace mf
