/*
 * Reads a running game's world to tell which popups exist, which cell a unit holds, where the gift
 * appears on screen and how the level stands. Nothing is kept between calls, so an answer holds
 * only for the moment it was asked. ClassName supplies the names that OpenScreens collects and
 * ScreenOpen compares, while GiftScreenPoint goes through SelectionCollider and ColliderCentre. A
 * missing level, board, gift or camera gives an empty result.
 */
#include "tools/scenario/game_view.h"

#include <algorithm>
#include <typeinfo>

#include "board/grid_selection.h"
#include "board/level_control.h"
#include "board/level_view.h"
#include "combat/ally.h"
#include "framework/type_name.h"
#include "platform/camera.h"
#include "platform/physics.h"
#include "platform/scene_object.h"
#include "platform/world.h"
#include "screens/popup.h"

namespace mf::game_view {

std::string ClassName(const Component& component) {
    // typeid on a reference gives the object's dynamic type, so a Popup& yields the derived
    // screen's name.
    std::string name = ReadableTypeName(typeid(component));
    std::size_t colon = name.rfind("::");
    // "mf::board::Shop" gives "Shop"; a name without "::" comes back whole.
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

std::vector<std::string> OpenScreens(World& world) {
    std::vector<std::string> names;
    for (Popup* popup : world.FindComponents<Popup>()) names.push_back(ClassName(*popup));
    return names;
}

bool ScreenOpen(World& world, std::string_view class_name) {
    std::vector<std::string> open = OpenScreens(world);
    // The match is exact, so class_name must come without its namespace.
    return std::find(open.begin(), open.end(), class_name) != open.end();
}

int CellOf(const LevelControl& level, const Ally& ally) {
    return level.grid ? level.grid->IndexOf(ally.grid.get()) : -1;
}

// The collider a touch picks the unit up with: its first, as the unit template adds them.
const Collider* SelectionCollider(const SceneObject& unit) {
    for (std::size_t i = 0; i < unit.component_count(); ++i)
        if (auto* collider = dynamic_cast<const Collider*>(&unit.component(i))) return collider;
    return nullptr;
}

// The centre of a collider's shape in world space.
Vec3 ColliderCentre(const Collider& collider) {
    Vec3 local{};
    switch (collider.kind()) {
        case ColliderKind::Sphere:
            local = static_cast<const SphereCollider&>(collider).shape.center;
            break;
        case ColliderKind::Capsule:
            local = static_cast<const CapsuleCollider&>(collider).shape.center;
            break;
        case ColliderKind::Box:
            local = static_cast<const BoxCollider&>(collider).shape.center;
            break;
    }
    // The shape's centre is relative to its object, so the object's transform carries it into the
    // world.
    return collider.object().transform().TransformPoint(local);
}

std::optional<Vec2> GiftScreenPoint(World& world) {
    const LevelView level = LevelView::Of(world);
    const GridSelection* board = level ? level->grid.get() : nullptr;
    const SceneObject* gift = board ? board->reward.get() : nullptr;
    const Camera* camera = Camera::main(world);
    if (!gift || !gift->active_in_hierarchy() || !camera) return std::nullopt;
    const Collider* box = SelectionCollider(*gift);
    // Aims at the collider's centre, which may lie away from the object's origin; the origin
    // serves only when there is no collider.
    const Vec3 p =
        camera->WorldToScreenPoint(box ? ColliderCentre(*box) : gift->transform().position());
    // Behind the camera it is nowhere on the screen.
    if (p.z <= 0) return std::nullopt;
    return Vec2{p.x, p.y};
}

winstatus LevelOutcome(const World& world) {
    const LevelView level = LevelView::Of(world);
    // No level and a level still at none give the same answer.
    return level ? level->winstatus : winstatus::none;
}

}  // namespace mf::game_view
