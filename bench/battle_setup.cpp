/*
 * Sets up a long-running battle by changing the loaded content in memory and seeding a temporary
 * profile, then booting the real game scene on both. The order matters: stats, enemies and the
 * stored team must be in place before Boot, and the start is pressed only once a level view has
 * been taken. CheckFighting then tells whether the fight still has its full sides, and
 * HitPointsLeft gives a sum to compare before and after a run of frames.
 */
#include "bench/battle_setup.h"

#include "bench/level_start.h"
#include "board/level_control.h"
#include "combat/ally.h"
#include "combat/enemy.h"
#include "data/team_text.h"
#include "scene/game_scene.h"

namespace mf::bench {

namespace {
// Picks both the level whose enemies are replaced and the one stored as unlocked, so the two must
// stay the same.
constexpr int32_t kLevelIndex = 4;
}  // namespace

// A failure at any step returns null with the reason, and the half-built battle is freed with its
// pointer.
std::unique_ptr<BattleSetup> BattleSetup::Start(const std::string& content_dir, int units_a_side,
                                                std::string& error) {
    std::unique_ptr<BattleSetup> battle(new BattleSetup());
    battle->units_ = units_a_side;
    SceneContent& content = battle->content_;
    if (!SceneContent::Load(content_dir, content, error)) return nullptr;
    // Tough enough to fight for the whole run, weak enough that every hit counts.
    for (auto* rows : {&content.game.stats.animal_levels, &content.game.stats.human_levels})
        for (dic_item& row : *rows) row = {.damage = 1, .hp = 1'000'000'000};
    level& level = content.game.level_data.levels[kLevelIndex];
    level.enemies.clear();
    current_team team;
    for (int i = 0; i < units_a_side; ++i) {
        // Every third unit is a human: 15 a side gives 10 animals and 5 humans, and 2 a side has
        // no human.
        const auto kind = i % 3 == 2 ? animal_type::human : animal_type::animal;
        level.enemies.push_back({kind, evolution::e2});
        team.positions.push_back({kind, evolution::e2, i});
    }

    if (battle->folder_.path().empty()) {
        error = "no temporary folder";
        return nullptr;
    }
    battle->profile_ = ProfileStore::Open(battle->folder_.path());
    // A store that isn't kept on disk is refused, since the battle is meant to run with real
    // saves.
    if (!battle->profile_.persistent) {
        error = battle->profile_.warning;
        return nullptr;
    }
    KeyValueStore& store = *battle->profile_.store;
    store.SetInt("level_unlock", kLevelIndex);
    store.SetString("current_team", TeamText::Serialize(team));

    RegisterScenes(battle->scenes_);
    // The host is declared after the content, profile and scenes it uses, so it is destroyed
    // before them.
    battle->host_ =
        std::make_unique<HeadlessHost>(battle->scenes_, HeadlessOptions{.fps = 60, .seed = 1});
    HeadlessHost& host = *battle->host_;
    host.world().services().Provide<KeyValueStore>(&store);
    host.world().services().Provide<SceneContent>(&content);
    host.Boot(kGameSceneIndex);
    host.StepFrames(5);
    battle->level_ = LevelView::Of(host.world());
    if (!PressStart(battle->level_)) {
        error = "no level";
        return nullptr;
    }
    // Into the fight: every animal has met its opponent and every pool has grown.
    host.StepFrames(600);
    error = battle->CheckFighting();
    if (!error.empty()) return nullptr;
    return battle;
}

std::string BattleSetup::CheckFighting() const {
    // A fresh view that differs from the saved one means the scene has moved on to another level.
    if (!level_ || LevelView::Of(host_->world()) != level_) return "the level is gone";
    if (level_->winstatus != winstatus::none) return "the battle is decided";
    const auto allies = static_cast<int>(level_->allies.size());
    const auto enemies = static_cast<int>(level_->enemies.size());
    if (allies != units_ || enemies != units_)
        return std::to_string(allies) + " v " + std::to_string(enemies) + " alive, not " +
               std::to_string(units_) + " a side";
    return {};
}

// Uses the level without a test, so call it only while CheckFighting returns empty. The sum needs
// 64 bits: three units at 1'000'000'000 already exceed a 32-bit integer.
int64_t BattleSetup::HitPointsLeft() const {
    int64_t left = 0;
    // A reference whose unit no longer exists adds nothing.
    for (const Ref<Ally>& ally : level_->allies)
        if (const Ally* unit = ally.get()) left += unit->curhp;
    for (const Ref<Enemy>& enemy : level_->enemies)
        if (const Enemy* unit = enemy.get()) left += unit->curhp;
    return left;
}

}  // namespace mf::bench
