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
#include "engine/cached_store.h"
#include "engine/headless_host.h"
#include "engine/memory_store.h"
#include "engine/pointer_input.h"
#include "platform/camera.h"
#include "platform/scene_object.h"
#include "platform/world.h"
#include "scene/game_scene.h"
#include "scene/scene_content.h"
#include "services/fire_base_remote.h"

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

    void Start(uint64_t seed = 1, int settle_frames = kSettleFrames) {
        host_.reset();
        // Every start is a fresh process: the push start-up runs again.
        FireBaseRemote::ResetProcessState();
        host_ = std::make_unique<HeadlessHost>(scenes_, HeadlessOptions{.seed = seed});
        host_->world().services().Provide<KeyValueStore>(&store_);
        host_->world().services().Provide<SceneContent>(&ShippedContent());
        host_->Boot(kGameSceneIndex);
        host_->StepFrames(settle_frames);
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

    // The board driven the way a player drives it: the pointer pressed on a unit's screen
    // position, moved frame by frame and released.
    static constexpr int kGlideFrames = 6;

    Vec2 Screen(Vec3 world_point) {
        Camera* camera = Camera::main(world());
        EXPECT_NE(camera, nullptr);
        Vec3 p = camera ? camera->WorldToScreenPoint(world_point) : Vec3{};
        return {p.x, p.y};
    }
    Vec3 CellPosition(int cell) { return Cell(cell).transform().position(); }
    // Well to the side of the board, over no cell and no ground.
    Vec3 OffBoard() { return CellPosition(4) + Vec3{30, 0, 0}; }

    void Press(Vec2 at) {
        host().input().PointerDown(at);
        host().StepFrames(1);
    }
    void Glide(Vec2 from, Vec2 to) {
        for (int i = 1; i <= kGlideFrames; ++i) {
            host().input().PointerMove(Lerp(from, to, static_cast<float>(i) / kGlideFrames));
            host().StepFrames(1);
        }
    }
    void Release(Vec2 at) {
        host().input().PointerUp(at);
        host().StepFrames(1);
    }
    // Presses on the unit of a cell, glides to a world point and lets go there.
    void DragTo(int from, Vec3 to) {
        Ally* unit = AllyOn(from);
        ASSERT_NE(unit, nullptr) << "no unit on cell " << from;
        Vec2 start = Screen(unit->transform().position());
        Press(start);
        Glide(start, Screen(to));
        Release(Screen(to));
    }
    void Drag(int from, int to) { DragTo(from, CellPosition(to)); }

    // Later commits of the profile go to this disk; the values stored so far come along.
    void UseDisk(std::unique_ptr<StoreBackend> disk) {
        store_ = CachedStore(store_.Entries(), std::move(disk));
    }

    CachedStore store_;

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
