#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "board/level_view.h"
#include "engine/headless_host.h"
#include "engine/profile_store.h"
#include "platform/scene_registry.h"
#include "scene/scene_content.h"
#include "tests/support/temp_folder.h"

namespace mf::bench {

// A battle on the game scene, ready to be timed frame by frame: N player units against N
// enemies, with a real profile store in a temporary folder, fixed steps of 0.02 s and frames of
// 1/60 s. The shipped stats are raised in memory so that nobody dies: every frame after Start
// is one of a running fight (walking, engagements, strikes, arrows, money texts).
class BattleSetup {
public:
    // The battle 600 frames into the fight, or null with `error` saying why.
    static std::unique_ptr<BattleSetup> Start(const std::string& content_dir, int units_a_side,
                                              std::string& error);

    HeadlessHost& host() { return *host_; }
    const LevelView& view() const { return level_; }
    int units_a_side() const { return units_; }
    // Empty while both sides still have all their units and the fight is undecided.
    std::string CheckFighting() const;
    // The hit points of every living unit of both sides, which every strike lowers.
    int64_t HitPointsLeft() const;

    BattleSetup(const BattleSetup&) = delete;
    BattleSetup& operator=(const BattleSetup&) = delete;

private:
    BattleSetup() = default;

    int units_ = 0;
    SceneContent content_;
    test::TempFolder folder_{"mf_battle"};
    ProfileStore::Opened profile_;
    SceneRegistry scenes_;
    std::unique_ptr<HeadlessHost> host_;
    LevelView level_;
};

}  // namespace mf::bench
