// The tutorial's look: a hand under each buy button, a dim over the pre-battle panel that
// leaves the shop bright, and two arrows lying on the board from a unit to the cell it
// should go to. Sizes are in canvas units (1080 x 1920 reference) and scene units.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "board/grid_selection.h"
#include "board/level_control.h"
#include "board/tutorial.h"
#include "combat/ally.h"
#include "models/mesh_builder.h"
#include "platform/component.h"
#include "platform/image.h"
#include "platform/layer_names.h"
#include "platform/mesh_renderer.h"
#include "platform/rect_transform.h"
#include "platform/scene_object.h"
#include "platform/world.h"
#include "scene/layout.h"
#include "scene/scene_content.h"
#include "scene/scene_parts.h"

namespace mf {
namespace {

// The arrows are part of the board, not of the interface: their colour stays with their mesh.
constexpr Color kArrow{1.0f, 0.85f, 0.1f, 1};
// The lessons' cells: the free animal's, the move's target, the bought animal's.
constexpr int kAnimalCell = 2;
constexpr int kMergeFromCell = 11;
// Above the tiles, under the units' bodies: it reads as drawn on the board.
constexpr float kArrowHeight = 0.25f;

SceneObject& TutorialPlate(SceneObject& parent, const std::string& name, Vec2 position, Vec2 size,
                           Color color) {
    SceneObject& object = parent.world().CreateObject(name, &parent);
    object.set_layer(LayerNames::kUi);
    RectTransform& rect = object.AddComponent<RectTransform>();
    rect.anchored_position = position;
    rect.size_delta = size;
    Image& image = object.AddComponent<Image>();
    image.color = color;
    // The hand and the dim must never take the touch meant for the button under them.
    image.raycast_target = false;
    return object;
}

// A pointing hand below the button, its finger reaching up onto the button's lower edge.
void AddHand(SceneObject& button, const Theme& theme) {
    const Color skin = theme.colours.hand_skin;
    const Vec2 size = button.GetComponent<RectTransform>()->size_delta;
    SceneObject& hand = button.world().CreateObject("hand", &button);
    hand.set_layer(LayerNames::kUi);
    hand.AddComponent<RectTransform>().anchored_position = {size.x * 0.2f, -size.y * 0.5f - 40};
    TutorialPlate(hand, "finger", {0, 50}, {30, 90}, skin);
    TutorialPlate(hand, "palm", {6, -20}, {80, 70}, skin);
    TutorialPlate(hand, "thumb", {-42, -8}, {26, 40}, skin);
    TutorialPlate(hand, "cuff", {6, -68}, {86, 28}, theme.colours.hand_cuff);
    hand.SetActive(false);
}

constexpr float kArrowHead = 0.9f;
// The shortest arrow drawn: two neighbouring cells are 2.2 apart.
constexpr float kMinArrowLength = 1.5f;

// A flat arrow lying along +z from its object's origin: a shaft of unit length that the aim
// stretches, and a head of fixed size at the tip.
void BuildArrowParts(SceneObject& arrow, Material material) {
    World& world = arrow.world();
    SceneObject& shaft = world.CreateObject("shaft", &arrow);
    shaft.AddComponent<MeshRenderer>(
        MeshBuilder("tutorial_arrow_shaft").Box({0, 0, 0.5f}, {0.45f, 0.12f, 1}, kArrow).Finish(),
        material);
    SceneObject& head = world.CreateObject("head", &arrow);
    head.AddComponent<MeshRenderer>(
        MeshBuilder("tutorial_arrow_head")
            .Column({}, 0.7f, 0, kArrowHead, 4, kArrow, Quat::AngleAxis(90, {1, 0, 0}))
            .Finish(),
        material);
}

// Lays the arrow on the board from one point to another.
void Aim(SceneObject& arrow, Vec3 from, Vec3 to) {
    const Vec3 d = to - from;
    const float length = std::max(std::sqrt(d.x * d.x + d.z * d.z), kMinArrowLength);
    arrow.transform().set_position({from.x, kArrowHeight, from.z});
    arrow.transform().set_rotation(
        Quat::AngleAxis(std::atan2(d.x, d.z) * 180.0f / 3.14159265f, {0, 1, 0}));
    if (arrow.child_count() < 2) return;
    arrow.child(0).transform().set_local_scale({1, 1, length - kArrowHead});
    arrow.child(1).transform().set_local_position({0, 0, length - kArrowHead});
}

// Keeps a lesson's arrow on the units it is about, wherever they stand: the merge arrow from
// the newest animal to an equal one, the move arrow from a unit off the move's cell to that
// cell. An arrow aimed at fixed cells pointed at a unit of the other kind when the player
// had placed the units otherwise, and following it did nothing. Reads the level's list of
// allies, a handful; aims again only when the cells change.
class LessonArrowAim : public Component {
public:
    Ref<LevelControl> level;
    bool merge = false;
    int move_cell = 0;

protected:
    void OnActivate() override {
        from_ = to_ = -1;
        OnFrame();
    }

    void OnFrame() override {
        LevelControl* control = level.get();
        if (control == nullptr || !control->grid) return;
        const auto [from, to] = merge ? MergeCells(*control) : MoveCells(*control);
        if (from < 0 || to < 0 || (from == from_ && to == to_)) return;
        from_ = from;
        to_ = to;
        const GridSelection& grid = *control->grid;
        SceneObject* a = grid.Cell(from);
        SceneObject* b = grid.Cell(to);
        if (a && b) Aim(object(), a->transform().position(), b->transform().position());
    }

private:
    int CellOf(const LevelControl& control, const Ally& ally) const {
        return control.grid->IndexOf(ally.grid.get());
    }

    std::pair<int, int> MergeCells(const LevelControl& control) const {
        const std::vector<Ref<Ally>>& allies = control.allies;
        for (std::size_t i = allies.size(); i-- > 0;) {
            const Ally* newest = allies[i].get();
            if (!newest || newest->animalType != animal_type::animal) continue;
            for (std::size_t j = 0; j < i; ++j) {
                const Ally* other = allies[j].get();
                if (other && other->animalType == animal_type::animal &&
                    other->evolution == newest->evolution)
                    return {CellOf(control, *newest), CellOf(control, *other)};
            }
        }
        return {-1, -1};
    }

    std::pair<int, int> MoveCells(const LevelControl& control) const {
        int from = -1;
        for (const Ref<Ally>& ref : control.allies) {
            const Ally* ally = ref.get();
            if (!ally) continue;
            const int cell = CellOf(control, *ally);
            // The animal the lesson is named after, unless it already stands there.
            if (cell != move_cell && (from < 0 || ally->animalType == animal_type::animal))
                from = cell;
        }
        return {from, move_cell};
    }

    int from_ = -1;
    int to_ = -1;
};

// An arrow lying on the board from one cell's centre to another's.
SceneObject& BoardArrow(World& world, const std::string& name, Vec3 from, Vec3 to) {
    SceneObject& arrow = world.CreateObject(name);
    // Glows so that the shade of the board's light never hides it.
    BuildArrowParts(arrow, Material{.emissive = {0.6f, 0.5f, 0.05f, 0}});
    Aim(arrow, from, to);
    arrow.SetActive(false);
    return arrow;
}

}  // namespace

void BuildTutorial(World& world, SceneObject& canvas, const Layout& layout, LevelControl& level) {
    World::BuildScope scope(world);
    SceneObject& object = world.CreateObject("tutorial", &canvas);
    object.set_layer(LayerNames::kUi);
    object.AddComponent<RectTransform>();
    Tutorial& tutorial = object.AddComponent<Tutorial>();
    tutorial.level = level;
    level.tutorial = tutorial;
    const Theme& theme = world.services().Get<SceneContent>().theme;

    for (const Ref<SceneObject>* button : {&level.buy_human, &level.buy_animal})
        if (SceneObject* b = button->get()) AddHand(*b, theme);

    // Under the shop in the panel's order, so the shop draws over the dim and stays bright.
    if (SceneObject* shop = level.buy_human ? level.buy_human->parent() : nullptr) {
        SceneObject* panel = shop->parent();
        SceneObject& fade = TutorialPlate(panel ? *panel : canvas, "fade_button", {0, 0},
                                          theme.sizes.tutorial_cover, theme.colours.tutorial_dim);
        fade.SetSiblingIndex(shop->sibling_index());
        // The video offers go under the dim too: only the hand's button may look pressable.
        if (SceneObject* offers = panel ? panel->Find("ad_offers") : nullptr)
            offers->SetSiblingIndex(fade.sibling_index());
        fade.SetActive(false);
        tutorial.fade_button = fade;
        // The lesson puts the offers away while it runs (see Tutorial::ad_offers).
        if (SceneObject* offers = panel ? panel->Find("ad_offers") : nullptr)
            tutorial.ad_offers = *offers;
    }

    const auto cell = [&](int index) { return layout.cells.at(static_cast<std::size_t>(index)); };
    SceneObject& move = BoardArrow(world, "arrow_move_animal", cell(kAnimalCell),
                                   cell(GridSelection::kFirstLevelMoveCell));
    SceneObject& merge = BoardArrow(world, "arrow_merge", cell(kMergeFromCell),
                                    cell(GridSelection::kFirstLevelMoveCell));
    for (SceneObject* arrow : {&move, &merge}) {
        LessonArrowAim& aim = arrow->AddComponent<LessonArrowAim>();
        aim.level = level;
        aim.merge = arrow == &merge;
        aim.move_cell = GridSelection::kFirstLevelMoveCell;
    }
    tutorial.arrow_move_animal = move;
    tutorial.arrow_merge = merge;
}

}  // namespace mf
