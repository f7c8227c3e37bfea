#pragma once

#include <string>
#include <string_view>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/ref.h"

namespace mf {

class SceneObject;

// A text drawn in the 3D scene (money texts, level badges over units). It keeps its own object
// at the followed object's position plus offset each frame; the renderer projects it to the
// screen with the camera, so the game never needs a camera for it.
class WorldText : public Component {
public:
    std::string text;
    Color color{};
    float font_size = 32;
    Ref<SceneObject> follow;
    Vec3 offset{0, 2, 0};

    void set_text(std::string_view value) { text.assign(value); }
    // Where the text stands now: the followed object plus offset, or its own position.
    Vec3 anchor_position() const;

protected:
    void OnFrame() override;
};

}  // namespace mf
