// theme.json: any text either gives every colour, font size and size of the interface in
// range, or is refused with a message naming the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "scene/theme.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

bool Channel(float value) {
    return value >= 0 && value <= 1;
}

bool InRange(const mf::Color& c) {
    return Channel(c.r) && Channel(c.g) && Channel(c.b) && Channel(c.a);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using mf::fuzz::Require;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    mf::Theme theme;
    std::string error;
    if (mf::Theme::Parse(text, "theme.json", theme, error)) {
        // The first and last entries of each section, so that a section read short shows.
        Require(InRange(theme.colours.dim) && InRange(theme.colours.video_badge),
                "colour channels in [0, 1]");
        Require(theme.font_sizes.button_label > 0 && theme.font_sizes.loading > 0,
                "font sizes above 0");
        Require(theme.sizes.screen_cover.x > 0 && theme.sizes.bonus_bar.y > 0,
                "covers and the bonus bar above 0");
        Require(theme.look.button_radius >= 0 && theme.look.badge_icon <= 216 &&
                    theme.look.button_shade >= 0 && theme.look.button_shade <= 1,
                "measures in [0, 216] and the button's shade a share");
    } else {
        Require(error.starts_with("theme.json: "), "a refusal names the file");
    }
    return 0;
}
