#include "board/grid_selection.h"

#include "board/level.h"
#include "data/player_profile.h"
#include "platform/scene_object.h"
#include "platform/world.h"

namespace mf {

void GridSelection::OnCreate() {
    grids.clear();
    for (const Ref<SceneObject>& sprite : grid_sprites)
        grids.emplace_back(sprite ? sprite->parent() : nullptr);
    if (SceneObject* gift = reward.get()) {
        PlayerProfile profile(world().services().Get<KeyValueStore>());
        gift->SetActive(Level::GiftShown(Level::last_level_won, profile.level_unlock()));
    }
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
    current_grid.Reset();
}

void GridSelection::StartFight() {
    if (SceneObject* cells = grid_obj.get()) cells->SetActive(false);
}

}  // namespace mf
