#pragma once

#include "platform/component.h"
#include "platform/math.h"

namespace mf {

// A directional light shining along its object's forward axis (+z of its transform), and
// the ambient light that reaches surfaces it does not. The world lists the active ones
// (World::ActiveComponents<Light>()).
struct LightDef {
    Color color{1, 1, 1, 1};
    float intensity = 1;
    Color ambient_color{1, 1, 1, 1};
    float ambient_intensity = 0.35f;
};

class Light final : public Component {
public:
    explicit Light(LightDef def = {}) : def(def) {}

    LightDef def;
    // The unit direction the light travels in world space.
    Vec3 direction() const;
};

}  // namespace mf
