#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace mf {

// The standard easing equations. Each maps progress 0..1 to 0..1 (Back and Elastic overshoot
// on the way), with exactly 0 at 0 and exactly 1 at 1.
enum class Ease : uint8_t {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;
// The tween default when nothing else is named.
constexpr Ease kDefaultEase = Ease::OutQuad;

float Evaluate(Ease ease, float t);
std::string_view EaseName(Ease ease);
std::optional<Ease> EaseFromName(std::string_view name);

}  // namespace mf
