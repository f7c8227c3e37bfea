// The campaign bot plays from a fresh profile through the same input path as a player.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "data/player_profile.h"
#include "engine/memory_store.h"
#include "scene/game_scene.h"
#include "screens/ui_controller.h"
#include "screens/win_popup.h"
#include "tests/board/headless_game.h"
#include "tests/support/fresh_process.h"
#include "tools/campaign/campaign_bot.h"
#include "tools/scenario/scenario_runner.h"
#include "tools/scenario/step_hash.h"

namespace mf {
namespace {

class BotGame {
public:
    // `host_seed` seeds the game's random numbers, as a script's `seed` line does.
    explicit BotGame(BotOptions options, uint64_t host_seed = 7) : host_seed_(host_seed) {
        test::FreshProcess();
        RegisterScenes(scenes_);
        host_.world().services().Provide<KeyValueStore>(&store_);
        host_.world().services().Provide<SceneContent>(&test::ShippedContent());
        options.on_line = [this](const std::string& line) { lines_.push_back(line); };
        bot_ = std::make_unique<CampaignBot>(host_, store_, runner_, std::move(options));
        EXPECT_EQ(runner_.RunLine("frames 1"), "");
    }
    ~BotGame() { test::FreshProcess(); }
    // The run's fingerprint so far, from before the first frame.
    std::string Hash() const { return hash_.Line(); }
    CampaignBot& bot() { return *bot_; }
    KeyValueStore& store() { return store_; }
    const std::vector<std::string>& lines() const { return lines_; }
    std::string Run(const std::string& line) { return runner_.RunLine(line); }
    // The bot's last lines, for a failure's message.
    std::string Tail() const {
        std::string tail;
        for (std::size_t i = lines_.size() > 40 ? lines_.size() - 40 : 0; i < lines_.size(); ++i)
            if (lines_[i] != "frames 1") tail += "  " + lines_[i] + "\n";
        return tail;
    }

private:
    uint64_t host_seed_;
    SceneRegistry scenes_;
    MemoryStore store_;
    HeadlessHost host_{scenes_, HeadlessOptions{.seed = host_seed_}};
    StepHash hash_{host_.world()};
    std::ostringstream dumps_;
    ScenarioRunner runner_{host_, store_, dumps_};
    std::vector<std::string> lines_;
    std::unique_ptr<CampaignBot> bot_;
};

struct Stored {
    int32_t level = 0;
    int32_t coin = 0;
    std::string team;
    static Stored Of(KeyValueStore& store) {
        PlayerProfile profile(store);
        return {profile.level_unlock(), profile.coin(), store.GetString("current_team", "")};
    }
};

TEST(CampaignBot, WinsTheFirstThreeLevelsOfAFreshProfileThroughThePlayersInput) {
    BotOptions options;
    options.seed = 7;
    BotGame game(options);
    std::vector<LevelRecord> records;
    for (int i = 0; i < 3; ++i) {
        LevelRecord record;
        std::string error;
        const bool played = game.bot().PlayLevel(record, error);
        records.push_back(record);
        ASSERT_TRUE(played && record.won)
            << "level " << record.level + 1 << ": " << error << record.lacked << "\n"
            << game.Tail();
    }
    // The last next button's reload stores the level after the third.
    EXPECT_EQ(game.Run("seconds 2"), "");
    PlayerProfile profile(game.store());
    EXPECT_EQ(profile.level_unlock(), 3);
    EXPECT_EQ(records[0].level, 0);
    EXPECT_EQ(records[2].level, 2);
    EXPECT_EQ(records.back().coins_held, profile.coin());
    for (const LevelRecord& r : records) {
        EXPECT_GT(r.battle_seconds, 0) << r.level;
        EXPECT_GT(r.coins_earned, 0) << r.level;
        EXPECT_GE(r.enemy_top_tier, 1) << r.level;
    }
    // Its play went through the commands a script uses: shop buttons, drags, the start.
    auto played = [&](const std::string& prefix) {
        for (const std::string& line : game.lines())
            if (line.rfind(prefix, 0) == 0) return true;
        return false;
    };
    EXPECT_TRUE(played("click buy_"));
    EXPECT_TRUE(played("drag "));
    EXPECT_TRUE(played("click btn_start"));
    EXPECT_TRUE(played("click btn_next"));
}

// The runner plays a script from a fresh profile; what it stored after, and (when asked) the
// run's fingerprint.
Stored Replay(const std::string& script, uint64_t host_seed = 7, std::string* hash = nullptr) {
    test::FreshProcess();
    SceneRegistry scenes;
    RegisterScenes(scenes);
    MemoryStore store;
    HeadlessHost host(scenes, HeadlessOptions{.seed = host_seed});
    host.world().services().Provide<KeyValueStore>(&store);
    host.world().services().Provide<SceneContent>(&test::ShippedContent());
    StepHash steps(host.world());
    std::ostringstream out, err;
    ScenarioRunner runner(host, store, out);
    std::istringstream in("frames 1\n" + script);
    EXPECT_EQ(runner.Run(in, "bot.txt", err), 0) << err.str();
    if (hash) *hash = steps.Line();
    return Stored::Of(store);
}

// The script replays to the level, coins and team the bot's play stored.
void ExpectReplaysTo(const std::string& script, const Stored& played) {
    const Stored replayed = Replay(script);
    EXPECT_EQ(replayed.level, played.level);
    EXPECT_EQ(replayed.coin, played.coin);
    EXPECT_EQ(replayed.team, played.team);
}

// What the bot played is a script: from a fresh profile, the runner plays it to the same
// stored state, so its play went through nothing a script cannot do.
TEST(CampaignBot, ItsPlayReplaysAsAScriptToTheSameProfile) {
    std::string script;
    Stored played;
    {
        BotOptions options;
        options.seed = 7;
        options.watch_ads = true;
        BotGame game(options);
        for (int i = 0; i < 3; ++i) {
            LevelRecord record;
            std::string error;
            ASSERT_TRUE(game.bot().PlayLevel(record, error)) << error;
        }
        std::string error;
        ASSERT_TRUE(game.bot().WaitForReload(error)) << error;
        game.bot().FlushFrames();
        for (const std::string& line : game.lines()) script += line + "\n";
        played = Stored::Of(game.store());
    }
    ExpectReplaysTo(script, played);
    EXPECT_GE(played.level, 3);
}

// Watching ads, the bot scripts each video's and interstitial's outcome before the press that
// asks for it, and drops the ones no show took (no video loaded yet, an interstitial before
// the fourth level): its script must not hand those to a later request. Over these seeds the
// free units, the gifts and the interstitials from the fourth level on all come up; a replay
// goes the same way step by step.
TEST(CampaignBot, WatchingAdsItsPlayReplaysStepByStep) {
    for (uint64_t seed : {2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::string script, hash;
        Stored played;
        {
            BotOptions options;
            options.seed = seed;
            options.watch_ads = true;
            BotGame game(options, seed);
            int32_t videos = 0;
            for (int i = 0; i < 8; ++i) {
                LevelRecord record;
                std::string error;
                ASSERT_TRUE(game.bot().PlayLevel(record, error)) << error << game.Tail();
                ASSERT_TRUE(record.won) << "level " << record.level + 1 << ": " << record.lacked;
                videos += record.videos;
            }
            std::string error;
            ASSERT_TRUE(game.bot().WaitForReload(error)) << error;
            game.bot().FlushFrames();
            // The report counts the videos watched to the end: the ones a show took.
            EXPECT_EQ(videos, std::count(game.lines().begin(), game.lines().end(),
                                         std::string("ad rewarded complete")));
            for (const std::string& line : game.lines()) script += line + "\n";
            played = Stored::Of(game.store());
            hash = game.Hash();
        }
        std::string replayed_hash;
        const Stored replayed = Replay(script, seed, &replayed_hash);
        EXPECT_EQ(replayed.level, played.level);
        EXPECT_EQ(replayed.coin, played.coin);
        EXPECT_EQ(replayed.team, played.team);
        EXPECT_EQ(replayed_hash, hash);
    }
}

// A designer's what-if: the first level, which this seed loses on its first try, is passed over.
// The stored level moves on through the same checked write a script makes, the end screen's own
// button reloads the scene, and the next level is played from what the bot holds.
TEST(CampaignBot, PassesOverALostLevelAndPlaysTheNextAsAScriptReplays) {
    BotOptions options;
    options.seed = 7;
    options.retries = 1;
    std::string script;
    Stored played;
    {
        BotGame game(options);
        LevelRecord first;
        std::string error;
        ASSERT_TRUE(game.bot().PlayLevel(first, error)) << error;
        ASSERT_EQ(first.level, 0);
        ASSERT_FALSE(first.won) << "seed 7 loses the first level's first try";
        EXPECT_FALSE(first.lacked.empty());
        EXPECT_EQ(game.bot().stored_level(), 0);
        const int32_t coins = PlayerProfile(game.store()).coin();

        ASSERT_TRUE(game.bot().PassOver(first.level, error)) << error << game.Tail();
        EXPECT_EQ(game.bot().stored_level(), 1);
        // Nothing paid for the level passed over.
        EXPECT_EQ(PlayerProfile(game.store()).coin(), coins);
        EXPECT_NE(std::find(game.lines().begin(), game.lines().end(), "store int level_unlock 1"),
                  game.lines().end());

        LevelRecord second;
        ASSERT_TRUE(game.bot().PlayLevel(second, error)) << error << game.Tail();
        EXPECT_EQ(second.level, 1);
        EXPECT_GE(second.tries, 1);
        EXPECT_GT(second.battle_seconds, 0);
        // Won from what the bot held: its reload stores the level after it.
        EXPECT_TRUE(second.won) << second.lacked;
        ASSERT_TRUE(game.bot().WaitForReload(error)) << error;
        EXPECT_EQ(game.bot().stored_level(), 2);
        game.bot().FlushFrames();
        for (const std::string& line : game.lines()) script += line + "\n";
        played = Stored::Of(game.store());
    }
    ExpectReplaysTo(script, played);
}

}  // namespace
}  // namespace mf
