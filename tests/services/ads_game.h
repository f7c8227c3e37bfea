#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "board/level_control.h"
#include "engine/cached_store.h"
#include "engine/headless_host.h"
#include "platform/analytics.h"
#include "platform/world.h"
#include "scene/game_scene.h"
#include "services/analytics_hook.h"
#include "services/tmediation_adapt_switcher.h"
#include "services/tmediation_adapter_max.h"
#include "tests/board/headless_game.h"

namespace mf::test {

// Everything the game told its analytics hook and its analytics client, in order.
struct Heard final : AnalyticsHookObserver, AnalyticsClient {
    struct Event {
        std::string name;
        std::vector<AnalyticsParam> params;  // the client's events
        std::string key, value;              // the hook's
    };
    void OnHookEvent(std::string_view event, std::string_view key,
                     std::string_view value) override {
        events.push_back({std::string(event), {}, std::string(key), std::string(value)});
    }
    void LogEvent(std::string_view name, std::span<const AnalyticsParam> params) override {
        events.push_back({std::string(name), {params.begin(), params.end()}, {}, {}});
    }
    // "event key value" for hook events, the name alone for the client's.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (const Event& e : events)
            lines.push_back(
                e.params.empty() && !e.key.empty() ? e.name + " " + e.key + " " + e.value : e.name);
        return lines;
    }
    std::vector<Event> events;
};

// The game on a headless host whose ad SDK can be scripted before the scene boots (the SDK
// starts with the first frame, and loads in the next two).
class AdsGame : public ::testing::Test {
protected:
    AdsGame() { RegisterScenes(scenes_); }

    void MakeHost(uint64_t seed = 1) {
        host_.reset();
        host_ = std::make_unique<HeadlessHost>(scenes_, HeadlessOptions{.seed = seed});
        world().services().Provide<KeyValueStore>(&store_);
        world().services().Provide<SceneContent>(&ShippedContent());
        world().services().Provide<AnalyticsHookObserver>(&heard_);
        world().services().Provide<AnalyticsClient>(&heard_);
    }
    // Boots and steps until the level is loaded, its units listed and the ads loaded.
    void Start(uint64_t seed = 1) {
        if (!host_) MakeHost(seed);
        host_->Boot(kGameSceneIndex);
        host_->StepFrames(3);
    }
    void Launch(uint64_t seed = 1) {
        MakeHost(seed);
        Start(seed);
    }

    World& world() { return host_->world(); }
    HeadlessHost& host() { return *host_; }
    ScriptedAdSdk& sdk() { return host_->ads(); }
    LevelControl& level() { return *LevelControl::instance; }
    TMediation_AdapterMAX& max() {
        auto* adapter =
            dynamic_cast<TMediation_AdapterMAX*>(TMediation_AdaptSwitcher::adapter.get());
        EXPECT_NE(adapter, nullptr) << "the facade sets the MAX adapter up";
        return *adapter;
    }
    int32_t Stored(std::string_view key) { return store_.GetInt(key, 0); }
    bool Shown(std::string_view name) {
        SceneObject* o = nullptr;
        for (SceneObject* root : world().RootObjects())
            if (!o) o = Find(*root, name);
        EXPECT_NE(o, nullptr) << "no object named " << name;
        return o && o->active_in_hierarchy();
    }

    CachedStore store_;
    Heard heard_;

private:
    static SceneObject* Find(SceneObject& o, std::string_view name) {
        if (o.name() == name && !o.destroying()) return &o;
        for (SceneObject* child : o.children())
            if (SceneObject* found = Find(*child, name)) return found;
        return nullptr;
    }

    SceneRegistry scenes_;
    std::unique_ptr<HeadlessHost> host_;
};

}  // namespace mf::test
