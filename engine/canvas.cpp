#include "platform/canvas.h"

#include <cmath>

namespace mf {

float Canvas::scale_factor() const {
    if (reference_resolution.x <= 0 || reference_resolution.y <= 0 || screen_size.x <= 0 ||
        screen_size.y <= 0)
        return 1;
    // Blending in log space makes match 0.5 the geometric mean, so a screen twice as wide and
    // half as tall as the reference keeps the reference scale.
    float log_width = std::log2(screen_size.x / reference_resolution.x);
    float log_height = std::log2(screen_size.y / reference_resolution.y);
    float match =
        match_width_or_height < 0 ? 0 : (match_width_or_height > 1 ? 1 : match_width_or_height);
    return std::exp2(Lerp(log_width, log_height, match));
}

Vec2 Canvas::canvas_size() const {
    return screen_size * (1 / scale_factor());
}

Vec2 Canvas::ScreenToCanvas(Vec2 screen) const {
    return screen * (1 / scale_factor());
}

Vec2 Canvas::CanvasToScreen(Vec2 canvas) const {
    return canvas * scale_factor();
}

}  // namespace mf
