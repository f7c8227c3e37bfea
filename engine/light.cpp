/*
 * Reads the light's direction from its transform, normalized to unit length.
 */
#include "platform/light.h"

#include "platform/transform.h"

namespace mf {

Vec3 Light::direction() const {
    return transform().forward().Normalized();
}

}  // namespace mf
