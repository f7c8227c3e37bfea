#pragma once

#include "platform/component.h"
#include "platform/math.h"
#include "platform/mesh.h"

namespace mf {

// How a mesh's surface answers the light. The vertex colours are multiplied by the tint, so
// that one shared mesh can be shown lighter, darker or fading; emissive is added after the
// lighting (a glow that shade never darkens; alpha unused).
struct Material {
    Color tint{1, 1, 1, 1};
    Color emissive{0, 0, 0, 0};
};

// Draws its mesh at its object's world transform. The world lists the active ones
// (World::ActiveComponents<MeshRenderer>()), so a renderer reads that list and never
// searches the scene; a renderer only reads, the game only writes.
class MeshRenderer final : public Component {
public:
    MeshRenderer() = default;
    MeshRenderer(MeshPtr mesh, Material material = {})
        : mesh(std::move(mesh)), material(material) {}

    MeshPtr mesh;
    Material material;
    // The field everything stands on: a convex mesh (no face of it hides another) whose top
    // face spans its bounds. A renderer may draw it first, and skip clearing a frame whose
    // view its top face fills.
    bool ground = false;
};

}  // namespace mf
