#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "board/grid_selection.h"
#include "board/level_control.h"
#include "combat/ally.h"
#include "combat/enemy.h"
#include "data/player_profile.h"
#include "data/team_text.h"
#include "engine/headless_host.h"
#include "engine/memory_store.h"
#include "platform/scene_object.h"
#include "platform/world.h"
#include "scene/game_scene.h"
#include "scene/scene_content.h"

namespace mf::test {

// The shipped content, loaded once for every test.
inline SceneContent& ShippedContent() {
    static SceneContent content;
    static const bool loaded = [] {
        std::string error;
        bool ok = SceneContent::Load(MF_CONTENT_DIR, content, error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }();
    (void)loaded;
    return content;
}

// A fresh headless host and in-memory profile per test; the game scene boots on Start.
class HeadlessGame : public ::testing::Test {
protected:
    // Frames until the level is loaded and its units are listed: the controller's start
    // waits one frame, and units join one frame after they are made.
    static constexpr int kSettleFrames = 3;

    HeadlessGame() { RegisterScenes(scenes_); }

    void Start(uint64_t seed = 1) {
        host_.reset();
        host_ = std::make_unique<HeadlessHost>(scenes_, HeadlessOptions{.seed = seed});
        host_->world().services().Provide<KeyValueStore>(&store_);
        host_->world().services().Provide<SceneContent>(&ShippedContent());
        host_->Boot(kGameSceneIndex);
        host_->StepFrames(kSettleFrames);
    }

    World& world() { return host_->world(); }
    HeadlessHost& host() { return *host_; }
    LevelControl& level() {
        LevelControl* live = LevelControl::instance.get();
        EXPECT_NE(live, nullptr);
        return *live;
    }
    PlayerProfile profile() { return PlayerProfile(store_); }
    std::string team() const { return store_.GetString("current_team", ""); }
    void SaveTeam(std::string_view text) { store_.SetString("current_team", text); }
    SceneObject& Cell(int index) { return *level().grid->Cell(index); }
    int CellOf(const Ally& ally) { return level().grid->IndexOf(ally.grid.get()); }
    Ally* AllyOn(int cell) {
        for (const Ref<Ally>& ally : level().allies)
            if (ally && CellOf(*ally) == cell) return ally.get();
        return nullptr;
    }
    // An object by name anywhere in the scene, shown or hidden.
    SceneObject* Named(std::string_view name) {
        std::function<SceneObject*(SceneObject&)> search = [&](SceneObject& o) -> SceneObject* {
            if (o.name() == name && !o.destroying()) return &o;
            for (SceneObject* child : o.children())
                if (SceneObject* found = search(*child)) return found;
            return nullptr;
        };
        for (SceneObject* root : world().RootObjects())
            if (SceneObject* found = search(*root)) return found;
        return nullptr;
    }
    bool Shown(std::string_view name) {
        SceneObject* o = Named(name);
        EXPECT_NE(o, nullptr) << "no object named " << name;
        return o && o->active_in_hierarchy();
    }

    MemoryStore store_;

private:
    SceneRegistry scenes_;
    std::unique_ptr<HeadlessHost> host_;
};

// The saved team text for entries of (kind, tier value, cell).
inline std::string TeamOf(std::initializer_list<team_position> entries) {
    current_team team;
    team.positions.assign(entries.begin(), entries.end());
    return TeamText::Serialize(team);
}

inline team_position Animal(int tier, int cell) {
    return {animal_type::animal, static_cast<evolution>(tier), cell};
}
inline team_position Human(int tier, int cell) {
    return {animal_type::human, static_cast<evolution>(tier), cell};
}

}  // namespace mf::test
