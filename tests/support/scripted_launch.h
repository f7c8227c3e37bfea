#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <sstream>
#include <string>

#include "engine/headless_host.h"
#include "engine/profile_store.h"
#include "scene/game_scene.h"
#include "scene/scene_content.h"
#include "tests/board/headless_game.h"
#include "tools/scenario/scenario_runner.h"

namespace mf::test {

// One launch of the game on the profile file in `folder`: its own host, store and runner,
// played by scripts in turn. A failing line fails the test, named after `script_name`.
class ScriptedLaunch {
public:
    explicit ScriptedLaunch(const std::string& folder, std::string script_name = "play.txt")
        : script_name_(std::move(script_name)) {
        RegisterScenes(scenes_);
        profile_ = ProfileStore::Open(folder);
        EXPECT_TRUE(profile_.persistent) << profile_.warning;
        host_ = std::make_unique<HeadlessHost>(scenes_);
        host_->world().services().Provide<KeyValueStore>(profile_.store.get());
        host_->world().services().Provide<SceneContent>(&ShippedContent());
        runner_ = std::make_unique<ScenarioRunner>(*host_, *profile_.store, out_);
    }

    void Play(const std::string& script) {
        std::istringstream in(script);
        std::ostringstream err;
        EXPECT_EQ(runner_->Run(in, script_name_, err), 0) << err.str();
    }
    nlohmann::json Dump() {
        out_.str("");
        Play("dump\n");
        return nlohmann::json::parse(out_.str());
    }
    HeadlessHost& host() { return *host_; }
    KeyValueStore& store() { return *profile_.store; }

private:
    std::string script_name_;
    SceneRegistry scenes_;
    // Before the host: the world may read the profile while it tears down.
    ProfileStore::Opened profile_;
    std::unique_ptr<HeadlessHost> host_;
    std::ostringstream out_;
    std::unique_ptr<ScenarioRunner> runner_;
};

}  // namespace mf::test
