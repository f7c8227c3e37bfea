#include "platform/camera.h"

#include <algorithm>
#include <cmath>

#include "platform/world.h"

namespace mf {
namespace {

// Points closer to the camera plane than this are projected as if at this depth.
constexpr float kMinDepth = 1e-6f;

}  // namespace

Camera* Camera::main(const World& world) {
    // The world keeps the list, so asking every frame searches nothing.
    for (Camera* camera : world.ActiveComponents<Camera>())
        if (camera->object().CompareTag("MainCamera")) return camera;
    return nullptr;
}

float Camera::aspect() const {
    return screen_size.x > 0 && screen_size.y > 0 ? screen_size.x / screen_size.y : 1.0f;
}

float Camera::vertical_fov() const {
    if (def.min_horizontal_fov <= 0) return def.field_of_view;
    const float fitted =
        2 * std::atan(std::tan(def.min_horizontal_fov * 0.5f * kDegToRad) / aspect()) / kDegToRad;
    return std::max(def.field_of_view, fitted);
}

Ray Camera::ScreenPointToRay(Vec2 screen) const {
    float tan_half = std::tan(vertical_fov() * 0.5f * kDegToRad);
    float ndc_x = screen_size.x > 0 ? 2 * screen.x / screen_size.x - 1 : 0;
    float ndc_y = screen_size.y > 0 ? 2 * screen.y / screen_size.y - 1 : 0;
    Vec3 local{ndc_x * tan_half * aspect(), ndc_y * tan_half, 1};
    Quat rotation = transform().rotation();
    return {transform().position() + rotation * (local * def.near_clip_plane),
            (rotation * local).Normalized()};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    Vec3 local = transform().rotation().Inverse() * (world - transform().position());
    float tan_half = std::tan(vertical_fov() * 0.5f * kDegToRad);
    float depth = std::fabs(local.z) < kMinDepth ? std::copysign(kMinDepth, local.z) : local.z;
    float ndc_x = local.x / (depth * tan_half * aspect());
    float ndc_y = local.y / (depth * tan_half);
    return {(ndc_x + 1) * 0.5f * screen_size.x, (ndc_y + 1) * 0.5f * screen_size.y, local.z};
}

Mat4 Camera::ViewMatrix() const {
    // The inverse of the camera's rotation and position; its scale takes no part.
    const Quat inverse = transform().rotation().Inverse();
    const Vec3 axes[3] = {inverse * Vec3{1, 0, 0}, inverse * Vec3{0, 1, 0},
                          inverse * Vec3{0, 0, 1}};
    Mat4 view;
    for (int column = 0; column < 3; ++column) {
        view.at(0, column) = axes[column].x;
        view.at(1, column) = axes[column].y;
        view.at(2, column) = axes[column].z;
    }
    const Vec3 moved = inverse * (transform().position() * -1.0f);
    view.at(0, 3) = moved.x;
    view.at(1, 3) = moved.y;
    view.at(2, 3) = moved.z;
    return view;
}

// Camera space looks along +z, so depth is +z here, where OpenGL's usual matrix looks
// along -z: w = z, and z maps to -1 at the near plane and +1 at the far one.
Mat4 Camera::ProjectionMatrix() const {
    const float tan_half = std::tan(vertical_fov() * 0.5f * kDegToRad);
    const float n = def.near_clip_plane;
    const float f = def.far_clip_plane;
    Mat4 projection;
    projection.at(0, 0) = 1 / (tan_half * aspect());
    projection.at(1, 1) = 1 / tan_half;
    projection.at(2, 2) = (f + n) / (f - n);
    projection.at(2, 3) = -2 * f * n / (f - n);
    projection.at(3, 2) = 1;
    projection.at(3, 3) = 0;
    return projection;
}

}  // namespace mf
