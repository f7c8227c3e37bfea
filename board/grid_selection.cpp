/*
 * Turns the finger's state into drag and drop on the board. While the finger is down, Drag moves
 * the picked unit over the ground and records the cell under it; when it lifts, Release asks the
 * level what the drop does and places the unit to match. The two halves meet in static state:
 * Ally::current is the unit held, and current_grid the cell last lit. Code elsewhere must set
 * Ally::current, as it is only read and cleared here.
 */
#include "board/grid_selection.h"

#include "board/level.h"
#include "board/level_control.h"
#include "combat/ally.h"
#include "data/player_profile.h"
#include "feedback/sound_control.h"
#include "feedback/vibration.h"
#include "platform/input.h"
#include "platform/layer_names.h"
#include "platform/physics.h"
#include "platform/scene_object.h"
#include "platform/services.h"
#include "platform/world.h"
#include "screens/utils.h"
#include "screens/win_popup.h"

namespace mf {

void GridSelection::OnCreate() {
    cam = Camera::main(world());
    grid_layer = LayerMask(LayerNames::NameToLayer("grid"));
    ground_layer = LayerMask(LayerNames::NameToLayer("ground"));
    grids.clear();
    // A missing sprite still adds an empty cell, so that the indices of grids and grid_sprites
    // stay equal.
    for (const Ref<SceneObject>& sprite : grid_sprites)
        grids.emplace_back(sprite ? sprite->parent() : nullptr);
    if (SceneObject* gift = reward.get()) {
        PlayerProfile profile(world().services().Get<KeyValueStore>());
        gift->SetActive(Level::GiftShown(WinPopup::isWin, profile.level_unlock()));
    }
}

void GridSelection::OnFrame() {
    const Input* input = world().services().Find<Input>();
    if (!input) return;
    // A unit left held when the battle began belongs to the fight now, not to the finger.
    if (Ally* picked = Ally::current.get(); picked && picked->start_attack) Ally::current.Reset();
    // Without a finger on the screen, or one just lifted, there is nothing to test.
    if (!input->GetPointer() && !input->GetPointerUp()) return;
    if (PointerOverInterface(*input)) return;
    if (input->GetPointer()) {
        // Over a cell the frame ends here, which keeps the highlight and current_grid for the
        // coming release. Off the cells it falls through to UnSelectGrid, so a later release finds
        // no cell.
        if (Drag(*input)) return;
    } else if (input->GetPointerUp()) {
        // Casts no ray of its own: it uses the cell that the last Drag recorded, so it has to run
        // before UnSelectGrid clears it.
        Release();
    } else {
        return;
    }
    UnSelectGrid();
}

bool GridSelection::PointerOverInterface(const Input& input) {
    const EventSystem* events = world().services().Find<EventSystem>();
    if (!events) return false;
    events->RaycastAll(input.pointer_position(), ui_hits_);
    return Utils::IsPointerOverUIElement(ui_hits_);
}

bool GridSelection::Drag(const Input& input) {
    if (!cam) cam = Camera::main(world());
    Physics* physics = world().services().Find<Physics>();
    const Camera* camera = cam.get();
    if (!physics || !camera) return false;
    const Ray ray = camera->ScreenPointToRay(input.pointer_position());
    // Where the ray misses the ground the unit keeps its last position. The cell test below runs
    // with or without a unit in hand.
    if (Ally* picked = Ally::current.get()) {
        if (auto ground = physics->Raycast(ray.origin, ray.direction, kRayDistance, ground_layer))
            picked->transform().set_position(ground->point);
    }
    SceneObject* cell = physics->RaycastObject(ray.origin, ray.direction, kRayDistance, grid_layer);
    const int index = IndexOf(cell);
    if (index < 0) return false;
    for (const Ref<SceneObject>& sprite : grid_sprites)
        if (sprite) sprite->SetActive(false);
    if (SceneObject* sprite = grid_sprites[static_cast<std::size_t>(index)].get())
        sprite->SetActive(true);
    // Vibrates only on entering another cell, not on each frame spent over the same one.
    if (current_grid.get() != cell) {
        current_grid = cell;
        Vibration::Vibrate(world(), kVibrateMilliseconds);
    }
    return true;
}

void GridSelection::Release() {
    Ally* picked = Ally::current.get();
    if (!picked) return;
    SceneObject* cell = current_grid.get();
    // Without a level to ask, or over no cell, the unit goes back to its own cell.
    LevelControl* control = level.get();
    // A Merge takes neither branch below, so the unit is not placed from here.
    const BoardModel::DropKind kind =
        control && cell ? control->Drop(IndexOf(picked->grid.get()), IndexOf(cell))
                        : BoardModel::DropKind::Back;
    if (kind == BoardModel::DropKind::Move)
        SetAllyToGrid(*picked, *cell);
    else if (kind == BoardModel::DropKind::Back)
        SendBack(*picked);
    Ally::current.Reset();
}

// Placing the unit on its own cell snaps it back from the finger's position, with the same drop
// sound as a move. A unit without a cell stays where it is.
void GridSelection::SendBack(Ally& ally) {
    if (SceneObject* own = ally.grid.get()) SetAllyToGrid(ally, *own);
}

// The level has re-pointed the saved entry already; this places the unit itself.
void GridSelection::SetAllyToGrid(Ally& ally, SceneObject& grid) {
    ally.transform().set_position(grid.transform().position());
    ally.grid = grid;
    if (SoundControl* sound = SoundControl::instance.get()) sound->PlayShot(sound->drop, 0.3f);
}

int GridSelection::IndexOf(const SceneObject* cell) const {
    if (cell == nullptr) return -1;
    for (std::size_t i = 0; i < grids.size(); ++i)
        if (grids[i].get() == cell) return static_cast<int>(i);
    return -1;
}

SceneObject* GridSelection::Cell(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= grids.size()) return nullptr;
    return grids[static_cast<std::size_t>(index)].get();
}

void GridSelection::UnSelectGrid() {
    for (const Ref<SceneObject>& sprite : grid_sprites)
        if (sprite) sprite->SetActive(false);
    // Forgetting the cell also makes the next entry into it count as new, so it vibrates again.
    current_grid.Reset();
}

void GridSelection::StartFight() {
    if (SceneObject* cells = grid_obj.get()) cells->SetActive(false);
}

}  // namespace mf
