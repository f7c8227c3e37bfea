/*
 * Sets up a level and makes the player's units. StartUp picks the level and LoadLevel builds it in
 * order: the progress displays, the scenery, the saved team, the enemies, then the tutorial guide.
 * A player unit goes through MakeAlly, which creates it and places it on the board; a newly gained
 * one also goes through Enlist and SaveTeam, which record and store it. The board model decides
 * which cells are free, while the grid translates between cell objects and their indices.
 */
#include "board/level_control.h"

#include <algorithm>
#include <string>

#include "board/grid_selection.h"
#include "board/level.h"
#include "board/level_ui.h"
#include "board/tutorial_guide.h"
#include "combat/ally.h"
#include "combat/enemy.h"
#include "data/team_text.h"
#include "feedback/noti_popup.h"
#include "feedback/sound_control.h"
#include "platform/image.h"
#include "platform/key_value_store.h"
#include "platform/saturating.h"
#include "platform/scene_object.h"
#include "platform/world.h"

namespace mf {
namespace {

// One shared guide that stands in when the scene has none, so that callers of Guide() can use the
// result without a null test.
TutorialGuide& NoGuide() {
    static TutorialGuide none;
    return none;
}

}  // namespace

PlayerProfile LevelControl::profile() const {
    return PlayerProfile(world().services().Get<KeyValueStore>());
}

void LevelControl::OnStart() {
    StartRoutine(StartUp());
}

Routine LevelControl::StartUp() {
    instance = this;
    levelCount = level_data ? static_cast<int32_t>(level_data->levels.size()) : 0;
    grid = world().FindComponent<GridSelection>(true);
    // Every other component of the scene finishes its creation steps first.
    co_await NextFrame{};
    // A stored index outside the level table would leave the level without enemies or
    // caption; the last level is replayed instead, as the end-of-level screen does.
    int32_t level = std::max(profile().level_unlock(), 0);
    // With 50 levels, a stored 60 becomes 49. Without a table the limit is skipped, since
    // levelCount - 1 would be -1.
    if (levelCount > 0) level = std::min(level, levelCount - 1);
    LoadLevel(level);
}

void LevelControl::OnFrame() {
    // With a guide in the scene, the start button's visibility is set again on every frame, so a
    // change made elsewhere does not last. Without one the button is left alone.
    if (TutorialGuide* guide = tutorial.get()) SetActive(btn_start, guide->CompleteTutorial());
}

TutorialGuide& LevelControl::Guide() const {
    TutorialGuide* guide = tutorial.get();
    return guide ? *guide : NoGuide();
}

// `level` counts from 0 and indexes the tables; `n` counts from 1 and is what the captions and the
// enemy strip use. The team is restored before the check for a full board at the end, which reads
// its size.
void LevelControl::LoadLevel(int32_t level) {
    const int32_t n = level + 1;
    loaded_level_ = level;
    coin = 0;
    const int32_t map_index = std::clamp(level / kLevelsPerMap, 0, kLastMapIndex);
    ShowMapProgress(n);
    ShowEnemyStrip(n);
    SetCaption(txt_level, "LEVEL " + std::to_string(n) + "/" + std::to_string(kCaptionLevels));
    if (Level* scenery = levelobj.get()) scenery->Reload(map_index);
    winstatus = winstatus::none;
    RestoreTeam();
    PlaceEnemies(level);
    Guide().SetBtns(buy_human, notbuy_human, buy_animal, notbuy_animal);
    Guide().LoadLevel(level);
    if (currentTeam.positions.size() == static_cast<std::size_t>(kBoardCellCount))
        deactiveIfAllPositionFilled();
}

// The bar is hidden on levels 1 and 2, and its children after the first are shown only up to level
// 22. The fill is 0 on the first level of a map and never reaches 1, because the remainder stays
// below kLevelsPerMap.
void LevelControl::ShowMapProgress(int32_t n) {
    SceneObject* progress = new_map_progress.get();
    if (!progress) return;
    progress->SetActive(n > 2);
    for (std::size_t i = 1; i < progress->child_count(); ++i) progress->child(i).SetActive(n < 23);
    // Each map lasts kLevelsPerMap levels: the ones of this map already won.
    if (Image* fill = map_fill.get())
        fill->set_fill_amount(static_cast<float>((n - 1) % kLevelsPerMap) / kLevelsPerMap);
}

// Shows the stretch between two entries of level_new_enemy, which must be in ascending order. With
// entries 1, 3, 6 and n = 4, prev is the 3 and next the 6, so the gap is 3 and h is 74.6. Three
// dots appear, for levels 3, 4 and 5; the first two are checked, and the one for level 4 takes the
// current-level colour.
void LevelControl::ShowEnemyStrip(int32_t n) {
    const std::vector<int32_t>& l = level_new_enemy;
    if (l.empty()) return;
    std::size_t prev = 0;
    for (std::size_t i = 0; i < l.size(); ++i)
        if (l[i] <= n) prev = i;
    // Past the last entry no larger one is found, so next stays on the last, the same as prev. The
    // gap is then 0 and no dot is shown.
    std::size_t next = l.size() - 1;
    for (std::size_t i = 0; i < l.size(); ++i) {
        if (l[i] > n) {
            next = i;
            break;
        }
    }
    if (prev < pre_enemies.size()) SetActive(pre_enemies[prev], true);
    if (next < next_enemies.size()) SetActive(next_enemies[next], true);

    const int32_t gap = l[next] - l[prev];
    const float h = gap < 2 ? 50.5f : gap == 2 ? 60.2f : gap == 3 ? 74.6f : 89.0f;
    if (RectTransform* pre = rect_pre_enemy.get()) {
        const float y = pre->anchored_position.y;
        // The two pictures stand mirrored about the centre, and the next one also takes over the
        // height of the previous one.
        pre->anchored_position = {-h, y};
        if (RectTransform* after = rect_next_enemy.get()) after->anchored_position = {h, y};
    }
    for (std::size_t j = 0; j < level_checks.size(); ++j) {
        SceneObject* dot = level_checks[j].get();
        if (!dot) continue;
        const int32_t step = static_cast<int32_t>(j);
        dot->SetActive(step < gap);
        if (dot->child_count() == 0) continue;
        SceneObject& check = dot->child(0);
        const int32_t shown = l[prev] + step;
        check.SetActive(shown <= n);
        if (shown == n)
            if (Image* mark = check.GetComponent<Image>()) mark->color = current_level_color;
    }
}

// Without a saved team the player gets one e1 animal on kFreeCell, recorded and stored like any
// new unit. With one, the board takes the entries first and the units are then made to match.
void LevelControl::RestoreTeam() {
    PlayerProfile player = profile();
    std::optional<current_team> saved = player.LoadTeam();
    SceneObject* first_cell = grid ? grid->Cell(kFreeCell) : nullptr;
    if (!saved) {
        // Clears the entries before the starter is made, since SpawnAlly adds the starter's own
        // entry.
        board.LoadTeam({});
        if (first_cell) SpawnAlly(*first_cell, evolution::e1, animal_type::animal, true, false);
        ShowOnlyFirstStartChild();
        return;
    }
    board.LoadTeam(*saved);
    // Each entry is on the board already: its unit is made without a second entry.
    for (const team_position& entry : saved->positions) {
        SceneObject* cell = grid ? grid->Cell(entry.index_pos) : nullptr;
        if (cell) SpawnAlly(*cell, entry.evolution, entry.type, false, false);
    }
    // A single e1 unit with no coins is the state a new player begins in, so it gets the same
    // reduced start panel.
    const bool lone_starter = currentTeam.positions.size() == 1 &&
                              currentTeam.positions[0].evolution == evolution::e1 &&
                              player.coin() == 0;
    if (lone_starter)
        ShowOnlyFirstStartChild();
    else
        UpdatePrice();
}

// A level outside the table places nothing. An entry that cannot be placed is skipped and the
// others still go ahead.
void LevelControl::PlaceEnemies(int32_t level) {
    if (!level_data || level < 0 || static_cast<std::size_t>(level) >= level_data->levels.size())
        return;
    Level* scenery = levelobj.get();
    if (!scenery) return;
    for (const enemy_data& entry : level_data->levels[static_cast<std::size_t>(level)].enemies) {
        const std::vector<Template>* templates = nullptr;
        if (entry.animal_type == animal_type::animal) templates = &enemy_animal_evolutions;
        if (entry.animal_type == animal_type::human) templates = &enemy_human_evolutions;
        const auto tier = static_cast<std::size_t>(entry.evolution);
        // Tested before Spawn, so an entry without a template does not use up an enemy slot.
        if (!templates || tier >= templates->size()) continue;
        SceneObject* placed = scenery->Spawn((*templates)[tier]);
        if (!placed) continue;
        Enemy* enemy = placed->GetComponent<Enemy>();
        std::optional<UnitStats> stats =
            animal_level_data ? animal_level_data->getData(entry.animal_type, entry.evolution)
                              : std::nullopt;
        if (!enemy) continue;
        enemy->roster = roster;
        enemy->purse = purse_;
        // An enemy without a stats row still stands on the field, with its roster and purse set;
        // only SetData is left out.
        if (stats) enemy->SetData(*stats);
    }
}

void LevelControl::ShowOnlyFirstStartChild() {
    SceneObject* panel = start_ui.get();
    if (!panel) return;
    for (std::size_t i = 0; i < panel->child_count(); ++i) panel->child(i).SetActive(i == 0);
}

// `addToCached` is true for a unit the player has just gained and false for one restored from the
// save. When MakeAlly fails, nothing is recorded or stored, so the saved team gains no entry
// without a unit.
void LevelControl::SpawnAlly(SceneObject& cell, evolution evolution, animal_type animalType,
                             bool addToCached, bool startAtk) {
    if (!MakeAlly(cell, evolution, animalType, startAtk) || !addToCached) return;
    Enlist(CellIndex(&cell), evolution, animalType);
    SaveTeam();
}

Ally* LevelControl::MakeAlly(SceneObject& cell, evolution evolution, animal_type animalType,
                             bool startAtk) {
    SoundControl::Play(&SoundControl::spawn, 0.6f);
    // Any type other than animal uses the human templates.
    const bool human = animalType != animal_type::animal;
    const std::vector<Template>& templates = human ? human_evolutions : animal_evolutions;
    const auto tier = static_cast<std::size_t>(evolution);
    if (tier >= templates.size() || !animal_level_data) return nullptr;
    std::optional<UnitStats> stats = animal_level_data->getData(animalType, evolution);
    // The tier and stats are checked before anything is instantiated, so a null result leaves no
    // unit behind in the world or on the board.
    if (!stats) return nullptr;

    SceneObject& made =
        world().Instantiate(templates[tier], cell.transform().position(), Quat::Identity());
    Ally* ally = made.GetComponent<Ally>();
    MF_ASSERT(ally != nullptr, "a player unit template must carry an Ally component");
    ally->SetData(*stats);
    ally->grid = cell;
    ally->roster = roster;
    roster.Expect(*ally);
    // Takes the cell at once: the unit counts as arriving until it joins, so a second spawn in the
    // same frame does not see the cell as free.
    board.Place(CellIndex(&cell), *ally);
    // Comes last because by then the unit has its stats, cell and roster and is on the board.
    if (startAtk) ally->StartAttack();
    return ally;
}

// Changes the board's entries and the spawn count of the unit's kind, but does not store the team;
// SaveTeam has to follow. Restored units skip this, so loading a level does not raise the counts.
void LevelControl::Enlist(int cell, evolution evolution, animal_type animalType) {
    board.AddEntry(cell, animalType, evolution);
    PlayerProfile player = profile();
    if (animalType != animal_type::animal)
        player.set_human_spawn_count(OneMore(player.human_spawn_count()));
    else
        player.set_animal_spawn_count(OneMore(player.animal_spawn_count()));
}

// A cell where only a fallen unit lies counts as free, and one with an arriving unit does not, as
// board.Free reads it.
std::vector<SceneObject*> LevelControl::FreeCells() const {
    std::vector<SceneObject*> free;
    if (!grid) return free;
    for (std::size_t i = 0; i < grid->grids.size(); ++i) {
        SceneObject* cell = grid->grids[i].get();
        if (cell && board.Free(static_cast<int>(i))) free.push_back(cell);
    }
    return free;
}

// Filters a list kept from earlier, as its cells may have been taken since. A reference that has
// gone empty gives index -1 and is dropped.
std::vector<SceneObject*> LevelControl::StillFree(const std::vector<Ref<SceneObject>>& kept) const {
    std::vector<SceneObject*> cells;
    for (const Ref<SceneObject>& cell : kept) {
        const int index = CellIndex(cell.get());
        if (index >= 0 && board.Free(index)) cells.push_back(cell.get());
    }
    return cells;
}

// The list must not be empty, as there would be no element to pick.
SceneObject* LevelControl::PickCell(const std::vector<SceneObject*>& free_cells) {
    const int count = static_cast<int>(free_cells.size());
    return free_cells[static_cast<std::size_t>(world().random().Range(0, count))];
}

// Gives -1 until StartUp has found the grid. The board ignores that index, so callers can pass it
// on.
int LevelControl::CellIndex(const SceneObject* cell) const {
    return grid ? grid->IndexOf(cell) : -1;
}

void LevelControl::SaveTeam() {
    profile().SaveTeam(currentTeam);
}

// Without a toast in the scene the text is dropped silently.
void LevelControl::Notice(std::string_view text) {
    if (NotiPopup* toast = noti_popup.get()) toast->ShowNoti(text, false);
}

}  // namespace mf
