// The campaign bot plays from a fresh profile through the same input path as a player.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "board/level_control.h"
#include "board/level_view.h"
#include "board/shop.h"
#include "data/player_profile.h"
#include "engine/memory_store.h"
#include "scene/game_scene.h"
#include "screens/bonus_rw.h"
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
    // `profile`, when given, writes the stored profile the game boots from.
    explicit BotGame(BotOptions options, uint64_t host_seed = 7,
                     const std::function<void(KeyValueStore&)>& profile = {})
        : host_seed_(host_seed) {
        test::FreshProcess();
        RegisterScenes(scenes_);
        if (profile) profile(store_);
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
    HeadlessHost& host() { return host_; }
    bool Played(const std::string& line) const {
        return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
    }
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

// A profile past the lessons: level index `level`, these coins and this saved team.
std::function<void(KeyValueStore&)> Profile(int32_t level, int32_t coins, std::string team,
                                            int32_t spawn_count = 1) {
    return [=](KeyValueStore& store) {
        store.SetInt("level_unlock", level);
        store.SetInt("coin", coins);
        store.SetInt("animal_spawn_count", spawn_count);
        store.SetInt("human_spawn_count", spawn_count);
        store.SetString("current_team", team);
    };
}

// The end screen still standing after the bot pressed next (the reload comes a moment later).
const WinPopup& EndScreen(BotGame& game) {
    const LevelView level = LevelView::Of(game.host().world());
    const WinPopup* screen =
        level ? dynamic_cast<const WinPopup*>(level->win_popup.get()) : nullptr;
    EXPECT_NE(screen, nullptr);
    return *screen;
}

// The end screen's bonus: a sensible player watches the pointer and presses, a reaction
// before, so that it lands on the best zone, after a win and after a loss alike (where the loss
// table and the streak pay). Pressed as the screen opens it would pay nothing; not pressed
// after a loss it pays nothing either.
TEST(CampaignBot, TimesTheBonusToTheBestZoneAfterAWinAndALoss) {
    struct Case {
        const char* what;
        std::string team;
        bool won;
    };
    const std::string strong =
        test::TeamOf({test::Animal(7, 0), test::Animal(7, 1), test::Animal(7, 2),
                      test::Human(7, 10), test::Human(7, 11), test::Human(7, 12)});
    const std::string weak = test::TeamOf({test::Animal(1, 2), test::Human(1, 12)});
    for (const Case& c : {Case{"a win", strong, true}, Case{"a loss", weak, false}}) {
        SCOPED_TRACE(c.what);
        BotOptions options;
        options.seed = 5;
        options.watch_ads = true;
        options.ad_fill = 1;
        options.video_units = 0;
        options.retries = 1;
        BotGame game(options, 5, Profile(9, 0, c.team, 400));
        LevelRecord record;
        std::string error;
        ASSERT_TRUE(game.bot().PlayLevel(record, error)) << error << game.Tail();
        ASSERT_EQ(record.won, c.won) << record.lacked;
        ASSERT_GT(WinPopup::coin, 0) << "the level paid nothing to multiply";
        const WinPopup& screen = EndScreen(game);
        int32_t best = 0;
        for (const Ref<BoxRW>& zone : screen.bonusrw->arrow->zones) best = std::max(best, zone->RW);
        EXPECT_TRUE(game.Played("click btn_bonus_coin")) << game.Tail();
        EXPECT_EQ(screen.bonusrw->reward, WinPopup::coin * best);
        // The report tells the bonus apart from the hits: it is what the press paid.
        EXPECT_EQ(record.coins_bonus, screen.bonusrw->reward);
    }
}

// The reinforcement is a unit added like any other: into the last free cell only when it has
// a partner to merge with, or the board may fill with units of which no two are equal and
// never grow again.
TEST(CampaignBot, KeepsTheLastFreeCellForAMergeWhenCallingTheReinforcement) {
    struct Case {
        const char* what;
        std::string team;
        bool called;
    };
    // Fourteen units, no two equal: one cell left.
    auto team = [](int first_animal_tier) {
        std::vector<team_position> units;
        for (int i = 0; i < 7; ++i) units.push_back(test::Animal(first_animal_tier + i, i));
        for (int i = 0; i < 7; ++i) units.push_back(test::Human(i, 7 + i));
        current_team t;
        t.positions = units;
        return TeamText::Serialize(t);
    };
    for (const Case& c : {Case{"no e1 animal to merge with", team(1), false},
                          Case{"an e1 animal to merge with", team(0), true}}) {
        SCOPED_TRACE(c.what);
        BotOptions options;
        options.seed = 3;
        options.watch_ads = true;
        options.ad_fill = 1;
        options.video_units = 0;
        options.retries = 1;
        // Prices far past the coins: nothing is bought before the battle.
        BotGame game(options, 3, Profile(9, 0, c.team, 4000));
        LevelRecord record;
        std::string error;
        ASSERT_TRUE(game.bot().PlayLevel(record, error)) << error << game.Tail();
        EXPECT_EQ(game.Played("click btn_ally_in_battle"), c.called) << game.Tail();
        const TeamText::Parsed saved = TeamText::Parse(game.store().GetString("current_team", ""));
        EXPECT_EQ(saved.team.positions.size(), c.called ? 15u : 14u);
    }
}

// Basic units raise a kind's spawn count and with it every later price: a sensible player stops
// buying them where the next bonus unit (x640) would cost past what a balance can hold, so
// that the bonus units stay within reach.
TEST(CampaignBot, StopsBuyingBasicUnitsWhereTheNextBonusUnitStaysPayable) {
    BotOptions options;
    options.seed = 4;
    options.retries = 1;
    const std::string team = test::TeamOf({test::Animal(7, 0), test::Human(7, 12)});
    // At 495 units placed a unit costs 3M, the x640 bonus 1.92B; from 500 on, 4M and 2.56B.
    BotGame game(options, 4, Profile(9, 40'000'000, team, 495));
    LevelRecord record;
    std::string error;
    ASSERT_TRUE(game.bot().PlayLevel(record, error)) << error << game.Tail();
    EXPECT_GT(record.units_bought, 0);
    const PlayerProfile profile(game.store());
    const double cap = std::numeric_limits<int32_t>::max();
    EXPECT_LE(
        Shop::Price(animal_type::animal, profile.animal_level(), profile.animal_spawn_count()) *
            640.0,
        cap);
    EXPECT_LE(
        Shop::Price(animal_type::human, profile.human_level(), profile.human_spawn_count()) * 640.0,
        cap);
}

// The price arithmetic behind the spending plan, worked by hand from the price rule
// (2^level + 16 x count^2, cut to thousands from 5000 on).
TEST(CampaignBot, WeighsTheBonusUnitAgainstTheBasicUnitsItStandsFor) {
    struct Case {
        int32_t level, count;
        int tier;
        bool bonus;
    };
    for (const Case& c : {// 48 x 66 = 3168 against 66 + 146 + ... + 1298 = 4560.
                          Case{1, 2, 3, true},
                          // 48 x 1602 against 24016 for counts 10 to 17.
                          Case{1, 10, 3, false},
                          // 640 x 258 = 165120 against 64 units from count 4 on, over 1.6M.
                          Case{1, 4, 6, true},
                          // 640 x 40000 = 25.6M against about 7M for counts 50 to 113.
                          Case{1, 50, 6, false}}) {
        EXPECT_EQ(CampaignBot::BonusBeatsBasics(animal_type::human, c.level, c.count, c.tier),
                  c.bonus)
            << "count " << c.count << " tier " << c.tier;
    }
    // The reach rule: 499 units placed still leave the bonus payable, 500 do not.
    EXPECT_TRUE(CampaignBot::KeepsBonusInReach(animal_type::human, 1, 498));
    EXPECT_FALSE(CampaignBot::KeepsBonusInReach(animal_type::human, 1, 499));
}

TEST(CampaignBot, FollowsTheSweepingPointerAcrossItsTurns) {
    struct Case {
        float x, step;
        int64_t frames;
        float expected;
    };
    for (const Case& c : {Case{0, 10, 5, 50}, Case{90, 10, 3, 80}, Case{-90, -10, 3, -80},
                          Case{0, 10, 40, 0}, Case{0, -10, 30, 100}}) {
        EXPECT_FLOAT_EQ(CampaignBot::PointerAhead(c.x, c.step, c.frames, -100, 100), c.expected)
            << c.x << " " << c.step << " " << c.frames;
    }
}

// Both players are the same play for the same seed: the same script line for line, and not
// the same play as each other.
TEST(CampaignBot, EachPlayerModelPlaysTheSameForASeed) {
    std::vector<std::string> plays[2];
    for (PlayerModel model : {PlayerModel::sensible, PlayerModel::casual}) {
        std::vector<std::string> runs[2];
        for (auto& lines : runs) {
            BotOptions options;
            options.seed = 6;
            options.watch_ads = true;
            options.player = model;
            BotGame game(options, 6);
            for (int i = 0; i < 4; ++i) {
                LevelRecord record;
                std::string error;
                ASSERT_TRUE(game.bot().PlayLevel(record, error)) << error << game.Tail();
            }
            lines = game.lines();
        }
        EXPECT_EQ(runs[0], runs[1]);
        plays[model == PlayerModel::casual] = runs[0];
    }
    EXPECT_NE(plays[0], plays[1]);
}

}  // namespace
}  // namespace mf
