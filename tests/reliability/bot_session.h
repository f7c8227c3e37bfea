#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "engine/headless_host.h"
#include "engine/profile_store.h"
#include "platform/key_value_store.h"
#include "scene/game_scene.h"
#include "tests/board/headless_game.h"
#include "tests/support/fresh_process.h"
#include "tools/campaign/campaign_bot.h"
#include "tools/scenario/scenario_runner.h"

namespace mf::test {

// The game as `mergefield-sim campaign --data-dir FOLDER` plays it, in this process: the
// profile on disk in `folder` (analytics and push topics beside it), the headless host, the
// runner and the campaign bot, stepped by the test.
class BotSession {
public:
    BotSession(const std::string& folder, BotOptions options) {
        FreshProcess();
        RegisterScenes(scenes_);
        profile_ = ProfileStore::Open(folder);
        EXPECT_TRUE(profile_.persistent) << profile_.warning;
        host_ = std::make_unique<HeadlessHost>(scenes_, HeadlessOptions{.seed = options.seed});
        host_->world().services().Provide<KeyValueStore>(profile_.store.get());
        host_->world().services().Provide<SceneContent>(&ShippedContent());
        host_->WriteAnalyticsTo(folder);
        host_->KeepMessagingIn(folder);
        runner_ = std::make_unique<ScenarioRunner>(*host_, *profile_.store, dumps_);
        // The game plays on when saves fail; the test checks what reached disk itself.
        runner_->set_saves_must_succeed(false);
        bot_ = std::make_unique<CampaignBot>(*host_, *profile_.store, *runner_, options);
        EXPECT_EQ(runner_->RunLine("frames 1"), "");
    }
    ~BotSession() {
        // As the sim quits: the last commit, then the world before the store it commits to.
        std::string ignored;
        profile_.store->Commit(ignored);
        bot_.reset();
        runner_.reset();
        host_.reset();
        FreshProcess();
    }

    HeadlessHost& host() { return *host_; }
    CachedStore& store() { return *profile_.store; }
    ScenarioRunner& runner() { return *runner_; }
    CampaignBot& bot() { return *bot_; }

private:
    SceneRegistry scenes_;
    ProfileStore::Opened profile_;
    std::unique_ptr<HeadlessHost> host_;
    std::ostringstream dumps_;
    std::unique_ptr<ScenarioRunner> runner_;
    std::unique_ptr<CampaignBot> bot_;
};

}  // namespace mf::test
