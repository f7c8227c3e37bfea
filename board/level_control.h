#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "board/winstatus.h"
#include "combat/battlefield.h"
#include "data/animal_level_data.h"
#include "data/animal_type.h"
#include "data/current_team.h"
#include "data/evolution.h"
#include "data/level_data.h"
#include "data/player_profile.h"
#include "platform/component.h"
#include "platform/particle_effect.h"
#include "platform/rect_transform.h"
#include "platform/ref.h"
#include "platform/routine.h"
#include "platform/template.h"
#include "platform/text.h"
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

// The controller of one level: the units of both sides, the shop, the saved team and the
// outcome. Every level is played in a freshly loaded scene with a new controller.
class LevelControl : public Component, public Battlefield {
public:
    static constexpr float kBonusPrice4 = 48;
    static constexpr float kBonusPrice7 = 640;
    static constexpr int32_t kPriceGrowth = 16;
    static constexpr int32_t kCaptionLevels = 50;
    static constexpr int32_t kLastMapIndex = 10;
    static constexpr int32_t kBonusFromLevel = 6;
    static constexpr int32_t kFreeCell = 2;

    static inline Ref<LevelControl> instance;
    static inline int32_t levelCount = 0;

    Ref<SceneObject> start_ui;
    Ref<Level> levelobj;
    const LevelData* level_data = nullptr;
    const AnimalLevelData* animal_level_data = nullptr;
    // One template per tier value, e1 first.
    std::vector<Template> enemy_animal_evolutions;
    std::vector<Template> enemy_human_evolutions;
    std::vector<Template> animal_evolutions;
    std::vector<Template> human_evolutions;
    Ref<SceneObject> buy_human, notbuy_human, buy_animal, notbuy_animal, buy_human2, buy_animal2;
    Ref<SceneObject> btn_start;
    Ref<SceneObject> txt_all_positio_filled;
    Ref<Text> txt_human, txt_animal, txt_human2, txt_animal2;
    Ref<Text> txt_notbuy_human, txt_notbuy_animal;
    Ref<SceneObject> i_animal4, i_animal7, i_human4, i_human7;
    Ref<SceneObject> new_map_progress;
    Ref<Text> txt_level;
    Ref<ParticleEffect> win_par;
    Ref<RectTransform> rect_pre_enemy, rect_next_enemy;
    std::vector<Ref<SceneObject>> pre_enemies, next_enemies;
    // Each dot has its check mark as its first child.
    std::vector<Ref<SceneObject>> level_checks;
    // Level numbers at which a new enemy type comes in.
    std::vector<int32_t> level_new_enemy{1, 2, 6, 10, 12, 14, 16, 18, 20, 22, 23};
    std::vector<Ref<Enemy>> enemies, enemies_dead;
    std::vector<Ref<Ally>> allies, allies_dead;
    Ref<GridSelection> grid;
    // Coins earned in this level.
    int64_t coin = 0;
    mf::winstatus winstatus = mf::winstatus::none;
    current_team currentTeam;
    int32_t price_animal = 0;
    int32_t price_human = 0;
    Ref<TutorialGuide> tutorial;
    // The screens the level flow talks to.
    Ref<NotiPopup> noti_popup;
    Ref<PanelMoney> panel_money;
    Ref<Popup> new_level_popup;
    // The end-of-level screen, opened with the outcome (true for a win).
    Ref<Popup> win_popup;

    void LoadLevel(int32_t level);
    // The index of the level loaded, or -1 before the load.
    int32_t loaded_level() const { return loaded_level_; }

    // Placement.
    void SpawnAlly(SceneObject& cell, evolution evolution, animal_type animalType, bool addToCached,
                   bool startAtk);
    void AddAlly(Ally& ally) override;
    void AddEnemy(Enemy& enemy) override;
    void deactiveIfAllPositionFilled();
    // Cells no living or arriving unit stands on, in board order.
    std::vector<SceneObject*> FreeCells() const;

    // Shop.
    void UpdatePrice();
    void UpdateButtonBuy();
    void BuyAnimal();
    void BuyBow();
    void BuyAnimal2();
    void BuyBow2();
    void BuyAnimalByAds();
    void BuyBowByAds();
    // The price of an e1 unit for a highest tier number and a spawn count.
    static int32_t Price(animal_type kind, int32_t level, int32_t count);
    // The bonus price: the price times the multiplier, truncated, capped at the 32-bit range.
    static int32_t BonusPrice(int32_t price, float multiplier);

    // The battle.
    static constexpr float kOutcomeSeconds = 2.5f;
    static constexpr float kWinEffectSeconds = 0.5f;
    static constexpr Vec3 kBattleCameraPosition{0, 16.76f, -11.09f};
    static constexpr Vec3 kBattleCameraEuler{60, 0, 0};
    static constexpr float kBattleCameraSeconds = 1;
    void StartBattle();
    void AddAllyInBattle();
    void RemoveAlly(Ally& ally, bool isDead) override;
    void RemoveEnemy(Enemy& enemy, bool isDead) override;
    const std::vector<Ref<Ally>>& living_allies() const override { return allies; }
    const std::vector<Ref<Enemy>>& living_enemies() const override { return enemies; }
    void EarnCoins(int32_t coins) override;

    // Merging and moving.
    void Merge(Ally& a1, Ally& a2, animal_type animalType);
    void MoveAllyToNewGrid(SceneObject& oldGrid, SceneObject& newGrid);

    PlayerProfile profile() const;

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
    void SaveTeam();
    void BuyWithCoins(animal_type kind);
    void BuyBonus(animal_type kind);
    void BuyByAds(animal_type kind, std::string_view where);
    void GrantAdUnit(animal_type kind, const std::vector<Ref<SceneObject>>& kept);
    SceneObject* PickCell(const std::vector<SceneObject*>& free_cells);
    void UpdateSide(int32_t coins, int32_t price, SceneObject* buy, SceneObject* notbuy,
                    SceneObject* bonus, SceneObject* icon4, SceneObject* icon7);
    void Notice(std::string_view text);
    void EndLevel(bool won);
    TutorialGuide& Guide() const;
    int CellIndex(const SceneObject* cell) const;
    void RaiseTier(animal_type kind, evolution reached);

    // Units made but not yet listed as living: their cells are taken already.
    std::vector<Ref<Ally>> arriving_;
    int32_t loaded_level_ = -1;
};

}  // namespace mf
