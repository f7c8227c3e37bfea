#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/animal_type.h"
#include "platform/template.h"

namespace mf {

class LevelControl;
class SceneObject;
class UIController;
struct Layout;
struct SceneContent;
class World;

// The pieces of the game scene, each built from the layout.

// The unit of one side, kind and tier: root with its component, model, animation and bar.
Template UnitTemplate(bool player_side, animal_type kind, int tier, const Layout& layout);
// The scenery of one map index: simple props on the enemy half of the field.
Template MapTemplate(int map_index, const Layout& layout);
// The level's interface on a canvas, wired to the controller's fields and operations.
void BuildLevelInterface(World& world, const SceneContent& content, LevelControl& level);
// The daily reward and gift screens under the canvas, handed to the controller and the
// level's scenery.
void BuildRewardScreens(SceneObject& canvas, UIController& controller, LevelControl& level);
// The end-of-level screen on the canvas, handed to the level as its win_popup.
void BuildEndScreens(World& world, SceneObject& canvas, LevelControl& level);
// The progress screens, the rating prompt and the catalogue button on the interface's canvas,
// handed to the controller (and the new-tier screen to the level, whose merges open it).
void BuildProgressScreens(SceneObject& canvas, UIController& controller, LevelControl& level);
// The settings screen and the button that opens it, handed to the controller.
void BuildSettingsScreen(SceneObject& canvas, UIController& controller);
// The tutorial of the first levels: its guide, the hands on the buy buttons, the dim and the
// board's arrows, handed to the level as its tutorial.
void BuildTutorial(World& world, SceneObject& canvas, const Layout& layout, LevelControl& level);
// The sound player with its players and every clip of the content.
void BuildSoundControl(World& world, const SceneContent& content);

// The interface elements BuildLevelInterface places from the layout's `ui`.
std::span<const std::string_view> InterfaceElements();
// The clip names BuildSoundControl hands to the sound player.
std::vector<std::string> PlayedClips();
// The music loops BuildSoundControl hands to the sound player.
std::vector<std::string> PlayedMusic();

// The object name of a unit template, e.g. "ally_animal_e1", "enemy_human_e11".
std::string UnitName(bool player_side, animal_type kind, int tier);

}  // namespace mf
