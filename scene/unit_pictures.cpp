/*
 * Each picture is a ModelView added to a new screen_kit element, with the unit pictures passing a
 * function that fetches the mesh and the gift passing the mesh itself.
 */
#include "scene/unit_pictures.h"

#include "models/model_library.h"
#include "platform/model_view.h"
#include "platform/scene_object.h"

namespace mf::unit_pictures {

std::string UnitModelName(bool player_side, animal_type kind, int tier) {
    // `tier` counts from 0, so tier 2 gives 3; any kind but human reads as animal.
    return std::string(player_side ? "player " : "enemy ") +
           (kind == animal_type::human ? "human " : "animal ") + std::to_string(tier + 1);
}

ModelView& Unit(SceneObject& parent, const std::string& name, const screen_kit::Box& box,
                bool player_side, animal_type kind, int tier, bool active) {
    SceneObject& object = screen_kit::Element(parent, name, box, active);
    // Side, kind and tier are captured by copy, so the function stays valid after this call
    // returns.
    return object.AddComponent<ModelView>(std::function<MeshPtr()>([player_side, kind, tier] {
                                              return ModelLibrary::Unit(player_side, kind, tier);
                                          }),
                                          UnitModelName(player_side, kind, tier));
}

ModelView& Gift(SceneObject& parent, const std::string& name, const screen_kit::Box& box) {
    SceneObject& object = screen_kit::Element(parent, name, box);
    ModelView& view = object.AddComponent<ModelView>(ModelLibrary::Gift(), "gift");
    // Set here alone: units keep the view's default pitch.
    view.pitch = 24;
    return view;
}

}  // namespace mf::unit_pictures
