#pragma once

#include "platform/component.h"
#include "platform/math.h"

namespace mf {

class World;

struct Ray {
    Vec3 origin{};
    Vec3 direction{0, 0, 1};  // unit length
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

struct CameraDef {
    float field_of_view = 60;  // vertical, degrees
    // Horizontal, degrees: on a screen narrower than this and field_of_view make, the view
    // widens upwards and downwards so that what spans it side to side still fits. 0: none.
    float min_horizontal_fov = 0;
    float near_clip_plane = 0.3f;
    float far_clip_plane = 1000;
};

// A perspective camera looking along its transform's forward axis (+z), with +y up. Screen
// points are pixels with the origin at the bottom-left corner of the screen.
class Camera final : public Component {
public:
    explicit Camera(CameraDef def = {}) : def(def) {}

    CameraDef def;
    // Pixel size of the screen it draws on; the host keeps it current.
    Vec2 screen_size{1080, 1920};

    // The first active and enabled camera whose object is tagged "MainCamera", or null.
    static Camera* main(const World& world);

    float aspect() const;
    // The vertical field of view this screen gets: field_of_view, widened on a narrow screen
    // to keep min_horizontal_fov.
    float vertical_fov() const;
    // The ray from the near plane through this screen point, away from the camera.
    Ray ScreenPointToRay(Vec2 screen) const;
    // Pixels in x and y; z is the distance in front of the camera along its forward axis
    // (zero or negative for a point level with or behind it).
    Vec3 WorldToScreenPoint(Vec3 world) const;

    // For a renderer: world to camera space (the camera at the origin looking along +z, +y
    // up), and camera space to OpenGL's clip space, the near plane at depth -1 and the far
    // plane at +1. Together they put a point at the pixel WorldToScreenPoint gives.
    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix() const;
};

}  // namespace mf
