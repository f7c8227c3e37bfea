#pragma once

#include "platform/component.h"
#include "platform/math.h"

namespace mf {

// The root of an interface tree drawn over the screen. Its elements are laid out in
// reference pixels and scaled to the screen by one factor that follows the screen's width
// (match 0), its height (match 1) or a blend between them, so layouts keep their proportions
// on any phone.
class Canvas : public Component {
public:
    Vec2 reference_resolution{1080, 1920};
    float match_width_or_height = 0;
    // Pixel size of the screen it draws on; the host keeps it current.
    Vec2 screen_size{1080, 1920};
    // Higher orders draw on top and are hit first.
    int sort_order = 0;

    // Screen pixels per canvas unit.
    float scale_factor() const;
    // The canvas's own rectangle size in canvas units.
    Vec2 canvas_size() const;
    Vec2 ScreenToCanvas(Vec2 screen) const;
    Vec2 CanvasToScreen(Vec2 canvas) const;
};

}  // namespace mf
