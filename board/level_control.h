#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "board/board_model.h"
#include "board/roster.h"
#include "board/shop.h"
#include "board/winstatus.h"
#include "combat/coin_purse.h"
#include "data/animal_level_data.h"
#include "data/animal_type.h"
#include "data/current_team.h"
#include "data/evolution.h"
#include "data/level_data.h"
#include "data/player_profile.h"
#include "platform/component.h"
#include "platform/image.h"
#include "platform/particle_effect.h"
#include "platform/rect_transform.h"
#include "platform/ref.h"
#include "platform/routine.h"
#include "platform/template.h"
#include "platform/text.h"
#include "screens/level_tally.h"
#include "screens/popup.h"

namespace mf {

class Ally;
class Enemy;
class GridSelection;
class Level;
class NotiPopup;
class PanelMoney;
class SceneObject;
class TutorialGuide;

// The controller of one level: loading, placement, merging and the outcome. It holds the
// level's unit lists (the roster), the record of the board's cells (the board model) and the
// shop, and keeps their fields readable under the names the rest of the game knows; units
// see only the roster, through UnitRoster. Every level is played in a freshly loaded scene
// with a new controller.
class LevelControl : public Component, public Roster::Listener {
public:
    static constexpr int32_t kCaptionLevels = 50;
    static constexpr int32_t kLastMapIndex = 10;
    static constexpr int32_t kLevelsPerMap = 3;
    static constexpr int32_t kFreeCell = 2;

    static inline Ref<LevelControl> instance;
    static inline int32_t levelCount = 0;

    // The parts first, so that the names over them below bind to built members.
    Roster roster;
    BoardModel board;
    Shop shop{*this};

    LevelControl() { roster.set_listener(this); }

    Ref<SceneObject> start_ui;
    Ref<Level> levelobj;
    const LevelData* level_data = nullptr;
    const AnimalLevelData* animal_level_data = nullptr;
    // One template per tier value, e1 first.
    std::vector<Template> enemy_animal_evolutions;
    std::vector<Template> enemy_human_evolutions;
    std::vector<Template> animal_evolutions;
    std::vector<Template> human_evolutions;
    // The shop's controls under the names the rest of the game knows; each kind's live in
    // its ShopSide.
    Ref<SceneObject>& buy_human = shop.side(animal_type::human).buy;
    Ref<SceneObject>& notbuy_human = shop.side(animal_type::human).notbuy;
    Ref<SceneObject>& buy_animal = shop.side(animal_type::animal).buy;
    Ref<SceneObject>& notbuy_animal = shop.side(animal_type::animal).notbuy;
    Ref<SceneObject>& buy_human2 = shop.side(animal_type::human).bonus;
    Ref<SceneObject>& buy_animal2 = shop.side(animal_type::animal).bonus;
    Ref<SceneObject> btn_start;
    Ref<SceneObject>& txt_all_positio_filled = shop.txt_all_positio_filled;
    Ref<Text>& txt_human = shop.side(animal_type::human).txt_price;
    Ref<Text>& txt_animal = shop.side(animal_type::animal).txt_price;
    Ref<Text>& txt_human2 = shop.side(animal_type::human).txt_bonus;
    Ref<Text>& txt_animal2 = shop.side(animal_type::animal).txt_bonus;
    Ref<Text>& txt_notbuy_human = shop.side(animal_type::human).txt_notbuy;
    Ref<Text>& txt_notbuy_animal = shop.side(animal_type::animal).txt_notbuy;
    Ref<SceneObject>& i_animal4 = shop.side(animal_type::animal).icon4;
    Ref<SceneObject>& i_animal7 = shop.side(animal_type::animal).icon7;
    Ref<SceneObject>& i_human4 = shop.side(animal_type::human).icon4;
    Ref<SceneObject>& i_human7 = shop.side(animal_type::human).icon7;
    Ref<SceneObject> new_map_progress;
    // The part of the map's levels already behind the player, drawn on the progress display
    // toward the next map; the scene chooses its look.
    Ref<Image> map_fill;
    Ref<Text> txt_level;
    Ref<ParticleEffect> win_par;
    // Played at the merged unit's cell: the merge's burst.
    Ref<ParticleEffect> merge_par;
    Ref<RectTransform> rect_pre_enemy, rect_next_enemy;
    std::vector<Ref<SceneObject>> pre_enemies, next_enemies;
    // Each dot has its check mark as its first child; the level being played has its mark in
    // `current_level_color`, which the scene sets from the interface's theme.
    std::vector<Ref<SceneObject>> level_checks;
    Color current_level_color{};
    // Level numbers at which a new enemy type comes in.
    std::vector<int32_t> level_new_enemy{1, 2, 6, 10, 12, 14, 16, 18, 20, 22, 23};
    // The roster's lists; units join and leave them through the roster only.
    const std::vector<Ref<Enemy>>& enemies = roster.enemies();
    const std::vector<Ref<Enemy>>& enemies_dead = roster.enemies_dead();
    const std::vector<Ref<Ally>>& allies = roster.allies();
    const std::vector<Ref<Ally>>& allies_dead = roster.allies_dead();
    Ref<GridSelection> grid;
    // Coins earned in this level.
    int64_t coin = 0;
    mf::winstatus winstatus = mf::winstatus::none;
    // The saved team as the board model derives it; changed only through the board.
    const current_team& currentTeam = board.team();
    int32_t& price_animal = shop.side(animal_type::animal).price;
    int32_t& price_human = shop.side(animal_type::human).price;
    Ref<TutorialGuide> tutorial;
    // The screens the level flow talks to.
    Ref<NotiPopup> noti_popup;
    Ref<PanelMoney> panel_money;
    Ref<Popup> new_level_popup;
    // Calls in the reinforcement; shown while the battle runs.
    Ref<SceneObject> btn_ally_in_battle;
    // The end-of-level screen, opened with the outcome (true for a win).
    Ref<Popup> win_popup;
    // What the end-of-level screen reads of this level.
    LevelTally& tally() { return tally_; }

    void LoadLevel(int32_t level);
    // The index of the level loaded, or -1 before the load.
    int32_t loaded_level() const { return loaded_level_; }

    // Placement.
    void SpawnAlly(SceneObject& cell, evolution evolution, animal_type animalType, bool addToCached,
                   bool startAtk);
    void AddAlly(Ally& ally) { roster.AddAlly(ally); }
    void AddEnemy(Enemy& enemy) { roster.AddEnemy(enemy); }
    // A death report; a side left empty is told to the roster's listener.
    void RemoveAlly(Ally& ally, bool isDead) { roster.RemoveAlly(ally, isDead); }
    void RemoveEnemy(Enemy& enemy, bool isDead) { roster.RemoveEnemy(enemy, isDead); }
    void deactiveIfAllPositionFilled() { shop.ShowBoardFull(); }
    // Cells no living or arriving unit stands on, in board order.
    std::vector<SceneObject*> FreeCells() const;
    // Of cells kept while a video played, those still free now, in their order: one unit per
    // cell, whatever took a cell meanwhile.
    std::vector<SceneObject*> StillFree(const std::vector<Ref<SceneObject>>& kept) const;
    // One of the cells, drawn uniformly with the world's random numbers; the list is not empty.
    SceneObject* PickCell(const std::vector<SceneObject*>& free_cells);

    // Shop.
    void UpdatePrice() { shop.UpdatePrice(); }
    void UpdateButtonBuy() { shop.UpdateButtonBuy(); }
    void BuyAnimal() { shop.BuyAnimal(); }
    void BuyBow() { shop.BuyBow(); }
    void BuyAnimal2() { shop.BuyAnimal2(); }
    void BuyBow2() { shop.BuyBow2(); }
    void BuyAnimalByAds() { shop.BuyAnimalByAds(); }
    void BuyBowByAds() { shop.BuyBowByAds(); }

    // The battle.
    static constexpr float kOutcomeSeconds = 2.5f;
    static constexpr float kWinEffectSeconds = 0.5f;
    static constexpr Vec3 kBattleCameraPosition{0, 16.76f, -11.09f};
    static constexpr Vec3 kBattleCameraEuler{60, 0, 0};
    static constexpr float kBattleCameraSeconds = 1;
    void StartBattle();
    void AddAllyInBattle();
    // Every hit on a living enemy pays at once: the level's total, the balance and the panel.
    void EarnCoins(int32_t coins);

    // Merging and moving.
    void Merge(Ally& a1, Ally& a2, animal_type animalType);
    void MoveAllyToNewGrid(SceneObject& oldGrid, SceneObject& newGrid);
    // The board input's release of the unit of cell `from` over cell `to` (off the board when
    // outside 0..14): merges or moves it, and says what the input is to show.
    BoardModel::DropKind Drop(int from, int to);

    PlayerProfile profile() const;
    // Shows a refusal on the notice toast.
    void Notice(std::string_view text);
    // The scene's tutorial guide, or one that does nothing.
    TutorialGuide& Guide() const;

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    Routine StartUp();
    void ShowMapProgress(int32_t n);
    void ShowEnemyStrip(int32_t n);
    void RestoreTeam();
    void PlaceEnemies(int32_t level);
    void ShowOnlyFirstStartChild();
    // Writes the board's team text: once per action that changed it.
    void SaveTeam();
    // Makes a player unit on the cell and lists it as arriving; nullptr without a template.
    Ally* MakeAlly(SceneObject& cell, evolution evolution, animal_type animalType, bool startAtk);
    // The unit's entry joins the saved team and its kind's spawn counter rises.
    void Enlist(int cell, evolution evolution, animal_type animalType);
    bool FirstLevelRefuses(int cell) const;
    void EndLevel(bool won);
    void OnLastAllyRemoved() override;
    void OnLastEnemyRemoved() override;
    void OnAllyJoined(Ally& ally) override { board.Join(ally); }
    void OnAllyLeft(Ally& ally, bool isDead) override { board.Leave(ally, isDead); }
    void OnAllyDropped(Ally& ally) override { board.Drop(ally); }
    int CellIndex(const SceneObject* cell) const;
    void RaiseTier(animal_type kind, evolution reached);

    // Pays hits into this level; a weak handle to it empties with the level.
    class Purse final : public CoinPurse {
    public:
        explicit Purse(LevelControl& level) : level_(level) {}
        void EarnCoins(int32_t coins) override { level_.EarnCoins(coins); }

    private:
        LevelControl& level_;
    };

    // The level's coins and the level count, for the end-of-level screen.
    class Tally final : public LevelTally {
    public:
        explicit Tally(LevelControl& level) : level_(level) {}
        int64_t level_coin() const override { return level_.coin; }
        void set_level_coin(int64_t coins) override { level_.coin = coins; }
        int32_t level_count() const override { return levelCount; }

    private:
        LevelControl& level_;
    };

    int32_t loaded_level_ = -1;
    Purse purse_{*this};
    Tally tally_{*this};
};

}  // namespace mf
