#pragma once

#include <string>

#include "data/animal_type.h"
#include "scene/screen_kit.h"

namespace mf {

class ModelView;
class SceneObject;

// The game's 3D models shown on its screens: a unit of a side, kind and tier, or the gift,
// turning in an interface rectangle, from the same meshes the field's units use.
namespace unit_pictures {

// How a unit is named in a model view: "player animal 3", "enemy human 11" (the tier as the
// player counts it, from 1).
std::string UnitModelName(bool player_side, animal_type kind, int tier);

// A model view of the unit over `box` of `parent`, touch-transparent, named `name`.
ModelView& Unit(SceneObject& parent, const std::string& name, const screen_kit::Box& box,
                bool player_side, animal_type kind, int tier, bool active = true);
// The same of the gift box.
ModelView& Gift(SceneObject& parent, const std::string& name, const screen_kit::Box& box);

}  // namespace unit_pictures
}  // namespace mf
