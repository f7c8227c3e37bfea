#pragma once

#include <cmath>
#include <functional>
#include <string>
#include <utility>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/mesh.h"

namespace mf {

// A 3D model shown inside its object's interface rectangle (a unit on a screen, the gift in
// its popup): lit by its own light, seen by its own small camera, turning slowly about its
// upright axis. It takes its place in the interface's drawing order like an image, so
// whatever is drawn after it (a popup's dimming above it) covers it. The world lists the
// active ones (World::ActiveComponents<ModelView>()); a renderer only reads them, and a host
// that draws nothing keeps them as plain data.
class ModelView final : public Component {
public:
    ModelView() = default;
    ModelView(MeshPtr mesh, std::string model) : mesh(std::move(mesh)), model(std::move(model)) {}
    // A view whose mesh is made by `source` the first time the view is active: a screen that
    // is never opened builds no geometry for its models.
    ModelView(std::function<MeshPtr()> source, std::string model)
        : model(std::move(model)), mesh_source_(std::move(source)) {}

    MeshPtr mesh;
    // What it shows, in words ("player animal 3", "enemy human 1", "gift"), for dumps and tests.
    std::string model;
    // A flat dark shape of the model in place of its colours: a unit not yet reached.
    bool silhouette = false;
    Color silhouette_color{0.05f, 0.06f, 0.1f, 1};
    // The facing at real time 0 in degrees about +y (0 faces the viewer), and how many
    // degrees a second it turns; the shown angle is yaw + turn_speed * real time.
    float yaw = -25;
    float turn_speed = 30;
    // How far the viewer looks down on it, in degrees.
    float pitch = 14;
    // The share of the rectangle's shorter side the model's turning span takes up.
    float fill = 0.92f;

    // The facing in degrees at `real_time` seconds.
    float YawAt(double real_time) const {
        // Wrapped in double, so that an hour's turning keeps its float precision.
        return yaw +
               static_cast<float>(std::fmod(static_cast<double>(turn_speed) * real_time, 360));
    }

protected:
    void OnActivate() override {
        if (!mesh && mesh_source_) mesh = mesh_source_();
    }

private:
    std::function<MeshPtr()> mesh_source_;
};

}  // namespace mf
