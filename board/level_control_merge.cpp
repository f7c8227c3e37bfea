// Merging two equal units into the next tier, and moving a unit's saved entry with it.
#include "board/grid_selection.h"
#include "board/level_control.h"
#include "board/tutorial_guide.h"
#include "combat/ally.h"
#include "feedback/sound_control.h"
#include "feedback/vibration.h"
#include "platform/particle_effect.h"
#include "platform/scene_object.h"
#include "platform/world.h"

namespace mf {
// The profile keeps the highest tier of each kind as the enum value plus one, so reaching value 3
// stores 4. A tier already reached returns early, which keeps the sound and popup to new records.
void LevelControl::RaiseTier(animal_type kind, evolution reached) {
    const int32_t reached_number = static_cast<int32_t>(reached) + 1;
    const bool human = kind == animal_type::human;
    if (!human && kind != animal_type::animal) return;
    PlayerProfile player = profile();
    const int32_t highest = human ? player.human_level() : player.animal_level();
    if (highest >= reached_number) return;
    SoundControl::Play(&SoundControl::newlevel, 0.7f);
    if (Popup* screen = new_level_popup.get())
        screen->Show(std::vector<int32_t>{human ? 1 : 0, static_cast<int32_t>(reached)});
    if (human)
        player.set_human_level(reached_number);
    else
        player.set_animal_level(reached_number);
}

void LevelControl::Merge(Ally& a1, Ally& a2, animal_type animalType) {
    if (!BoardModel::CanMerge(a1, a2)) return;
    const auto next = static_cast<evolution>(static_cast<int32_t>(a1.evolution) + 1);
    RaiseTier(animalType, next);

    Ref<SceneObject> cell = a1.grid;
    // Off the lists at once: the merged unit's cell must read free in this very frame.
    auto drop = [this](Ally& unit) {
        roster.DropAlly(unit);
        unit.object().Destroy();
    };
    drop(a1);
    drop(a2);
    board.RemoveEntry(CellIndex(a1.grid.get()));
    board.RemoveEntry(CellIndex(a2.grid.get()));

    SoundControl::Play(&SoundControl::merge, 0.7f);
    SceneObject* target = cell.get();
    if (target && MakeAlly(*target, next, animalType, false)) {
        Enlist(CellIndex(target), next, animalType);
        if (ParticleEffect* burst = merge_par.get()) burst->Play(target->transform().position());
    }
    // The two entries out and the merged one in reach the store as one text.
    SaveTeam();
    UpdatePrice();
    Guide().OnMerge();
    Vibration::Vibrate(world(), 100);
}

void LevelControl::MoveAllyToNewGrid(SceneObject& oldGrid, SceneObject& newGrid) {
    if (board.Move(CellIndex(&oldGrid), CellIndex(&newGrid))) SaveTeam();
    Guide().OnMoveAlly();
}

BoardModel::DropKind LevelControl::Drop(int from, int to) {
    using Kind = BoardModel::DropKind;
    const Kind kind = board.Resolve(from, to);
    if (kind == Kind::Merge) {
        Ally& target = *board.Living(to);
        Merge(target, *board.At(from), target.animalType);
        return kind;
    }
    if (kind == Kind::Back || FirstLevelRefuses(to)) return Kind::Back;
    SceneObject* old_cell = grid ? grid->Cell(from) : nullptr;
    SceneObject* new_cell = grid ? grid->Cell(to) : nullptr;
    if (!old_cell || !new_cell) return Kind::Back;
    MoveAllyToNewGrid(*old_cell, *new_cell);
    return kind;
}

// On the first level with two units, the tutorial's hand points at one cell only.
bool LevelControl::FirstLevelRefuses(int cell) const {
    return profile().level_unlock() == 0 && allies.size() == 2 &&
           cell != GridSelection::kFirstLevelMoveCell;
}

}  // namespace mf
