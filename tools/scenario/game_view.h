#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/winstatus.h"
#include "platform/math.h"

namespace mf {

class Ally;
class Collider;
class Component;
class LevelControl;
class SceneObject;
class World;

// What the runner and the campaign bot read of the game, as a player would see it: the open
// screens, where units stand, how the level went.
namespace game_view {

// The component's class name without its namespace: "WinPopup".
std::string ClassName(const Component& component);
// Class names of the open screens, in scene order.
std::vector<std::string> OpenScreens(World& world);
bool ScreenOpen(World& world, std::string_view class_name);
// The board cell the ally stands on, or -1.
int CellOf(const LevelControl& level, const Ally& ally);
// The collider a touch picks a unit (or the gift) up with: its first, as templates add them.
const Collider* SelectionCollider(const SceneObject& unit);
// The centre of a collider's shape in world space.
Vec3 ColliderCentre(const Collider& collider);
// Where the gift lies on the screen (the centre of the box a tap opens it with), in pixels;
// nothing while it is hidden or behind the camera.
std::optional<Vec2> GiftScreenPoint(World& world);
// The level's outcome so far; undecided while no level is played.
winstatus LevelOutcome(const World& world);

}  // namespace game_view
}  // namespace mf
