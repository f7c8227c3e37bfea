// Every game action reaches disk whole or not at all. The disk double takes rows one by one
// and loses power after a given number of them; a transaction cut short leaves nothing, as
// SQLite's journal guarantees for the real file. Whatever the moment of the cut, the stored
// profile is the one from before the action or the one from after it.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "feedback/save_notice.h"
#include "headless_game.h"
#include "platform/text.h"
#include "tests/support/captured_stderr.h"

namespace mf::test {
namespace {

using Rows = std::map<std::string, KeyValueStore::Entry>;

class FlakyDisk final : public StoreBackend {
public:
    // `rows_left`: how many rows it takes before the power goes; a negative value never.
    // `comes_back`: the power returns for the next transaction (a full disk freed), instead
    // of the process dying there.
    FlakyDisk(Rows& rows, int rows_left, bool comes_back, int& transactions)
        : rows_(rows),
          rows_left_(rows_left),
          comes_back_(comes_back),
          transactions_(transactions) {}

    bool Write(std::span<const KeyValueStore::Entry* const> changes, std::string& error) override {
        if (dead_) return Fail(error);
        Rows next = rows_;
        for (const KeyValueStore::Entry* entry : changes) {
            if (rows_left_ == 0) {
                if (!comes_back_) dead_ = true;
                rows_left_ = -1;
                return Fail(error);
            }
            if (rows_left_ > 0) --rows_left_;
            next[entry->key] = *entry;
        }
        rows_ = std::move(next);
        ++transactions_;
        return true;
    }

private:
    static bool Fail(std::string& error) {
        error = "disk I/O error";
        return false;
    }

    Rows& rows_;
    int rows_left_;
    bool comes_back_;
    int& transactions_;
    bool dead_ = false;
};

Rows RowsOf(const KeyValueStore& store) {
    Rows rows;
    for (KeyValueStore::Entry& entry : store.Entries()) rows[entry.key] = entry;
    return rows;
}

std::string Describe(const Rows& rows) {
    std::string text;
    for (const auto& [key, entry] : rows)
        text +=
            key + "=" + (entry.is_int ? std::to_string(entry.int_value) : entry.string_value) + " ";
    return text;
}

class AtomicAction;

struct Action {
    const char* name;
    std::function<void(KeyValueStore&)> set_up;  // the stored profile the level starts from
    std::function<void(AtomicAction&)> act;
};

void PrintTo(const Action& action, std::ostream* out) {
    *out << action.name;
}

class AtomicAction : public HeadlessGame {
public:
    void TestBody() override {}
    using HeadlessGame::Drag;
    using HeadlessGame::host;
    using HeadlessGame::level;
    using HeadlessGame::profile;
    using HeadlessGame::Shown;

    // Starts the level on `action`'s profile with a healthy disk holding it; the profile
    // stored before the action.
    Rows StartOn(const Action& action) {
        store_ = CachedStore();
        action.set_up(store_);
        Start();
        return RowsOf(store_);
    }
    // Plays the action on a disk that fails after `rows_left` rows; the rows on disk after it.
    Rows Play(const Action& action, const Rows& before, int rows_left, bool comes_back,
              int& transactions) {
        disk_ = before;
        transactions = 0;
        UseDisk(std::make_unique<FlakyDisk>(disk_, rows_left, comes_back, transactions));
        action.act(*this);
        host().StepFrames(10);
        return disk_;
    }

    const Rows& Disk() const { return disk_; }

private:
    Rows disk_;
};

class EveryCut : public ::testing::TestWithParam<Action> {};

TEST_P(EveryCut, LeavesTheProfileFromBeforeOrAfterTheAction) {
    const Action& action = GetParam();
    AtomicAction game;
    int transactions = 0;
    const Rows before = game.StartOn(action);
    const Rows after = game.Play(action, before, -1, false, transactions);
    ASSERT_NE(after, before) << "the action stored nothing";
    EXPECT_EQ(transactions, 1) << "one action, one commit";
    std::size_t rows_changed = 0;
    for (const auto& [key, entry] : after)
        if (!before.contains(key) || before.at(key) != entry) ++rows_changed;

    for (int cut = 0; cut <= static_cast<int>(rows_changed); ++cut) {
        for (bool comes_back : {false, true}) {
            SCOPED_TRACE("cut after " + std::to_string(cut) + " rows" +
                         (comes_back ? ", then the disk works again" : ", the process dies"));
            ASSERT_EQ(game.StartOn(action), before);
            Rows stored = game.Play(action, before, cut, comes_back, transactions);
            if (comes_back) {
                // The next frame's commit stores what the failed one could not.
                EXPECT_EQ(stored, after) << Describe(stored);
            } else {
                EXPECT_TRUE(stored == before || stored == after) << Describe(stored);
            }
        }
    }
}

void Team(KeyValueStore& store, std::initializer_list<team_position> team) {
    store.SetString("current_team", TeamOf(team));
}

INSTANTIATE_TEST_SUITE_P(
    Actions, EveryCut,
    ::testing::Values(Action{"coin_purchase",
                             [](KeyValueStore& s) {
                                 Team(s, {Animal(0, 2)});
                                 s.SetInt("coin", 500);
                             },
                             [](AtomicAction& g) { g.level().BuyAnimal(); }},
                      Action{"bonus_purchase",
                             [](KeyValueStore& s) {
                                 Team(s, {Animal(0, 2)});
                                 s.SetInt("animal_spawn_count", 1);
                                 s.SetInt("coin", 2000);
                                 s.SetInt("level_unlock", 6);
                             },
                             [](AtomicAction& g) { g.level().BuyAnimal2(); }},
                      Action{"ad_purchase", [](KeyValueStore& s) { Team(s, {Animal(0, 2)}); },
                             [](AtomicAction& g) {
                                 g.host().ads().ScriptRewarded(true);
                                 g.level().BuyBowByAds();
                             }},
                      Action{"merge",
                             [](KeyValueStore& s) {
                                 Team(s, {Animal(4, 2), Animal(4, 3)});
                                 s.SetInt("level_unlock", 6);
                             },
                             [](AtomicAction& g) { g.Drag(2, 3); }},
                      Action{"move",
                             [](KeyValueStore& s) {
                                 Team(s, {Animal(0, 2), Human(0, 5)});
                                 s.SetInt("level_unlock", 3);
                             },
                             [](AtomicAction& g) { g.Drag(2, 7); }}),
    [](const ::testing::TestParamInfo<Action>& info) { return std::string(info.param.name); });

TEST(SaveFailure, IsToldOnceWhileTheGamePlaysOnFromMemory) {
    AtomicAction game;
    Action purchase{"",
                    [](KeyValueStore& s) {
                        Team(s, {Animal(0, 2)});
                        s.SetInt("coin", 500);
                        s.SetInt("level_unlock", 2);  // past the lessons' own coins
                    },
                    [](AtomicAction& g) { g.level().BuyAnimal(); }};
    const Rows before = game.StartOn(purchase);
    int transactions = 0;
    test::CaptureStderr();
    Rows stored = game.Play(purchase, before, 0, false, transactions);
    std::string log = test::GetCapturedStderr();
    EXPECT_EQ(stored, before);
    EXPECT_NE(log.find("disk I/O error"), std::string::npos) << log;
    EXPECT_EQ(game.level().noti_popup->txtNoti->text, SaveNotice::kText);
    EXPECT_EQ(game.level().allies.size(), 2u);  // the unit bought stands on the board
    EXPECT_LT(game.profile().coin(), 500);

    // Shown once: after the toast hides, further failed frames do not bring it back.
    game.host().StepSeconds(NotiPopup::kHideSeconds + 0.5);
    EXPECT_FALSE(game.Shown("noti_popup"));
    game.level().BuyAnimal();
    game.host().StepFrames(5);
    EXPECT_FALSE(game.Shown("noti_popup"));
}

// Coins paid by hits ride the frame's commit: never a write of their own, and on disk by the
// end of the frame that earned them.
TEST(BattleCoins, AreDurableWithTheFrameThatEarnedThem) {
    AtomicAction game;
    Action battle{"",
                  [](KeyValueStore& s) {
                      Team(s, {Animal(4, 2)});
                      s.SetInt("level_unlock", 5);
                      s.SetInt("coin", 100);
                  },
                  [](AtomicAction&) {}};
    const Rows before = game.StartOn(battle);
    int transactions = 0;
    game.Play(battle, before, -1, false, transactions);
    game.level().StartBattle();
    int frames = 0;
    int paying_frames = 0;
    int32_t last = 100;
    while (game.level().winstatus == winstatus::none && frames < 60 * 30) {
        game.host().StepFrames(1);
        ++frames;
        const int32_t coins = game.profile().coin();
        EXPECT_EQ(game.Disk().at("coin").int_value, coins) << "frame " << frames;
        if (coins != last) ++paying_frames;
        last = coins;
    }
    ASSERT_EQ(game.level().winstatus, winstatus::win);
    EXPECT_EQ(last, 100 + 2 * 9800);  // two strikes of an e5 animal on level 6's e3 human
    // One commit for each frame that changed anything at all, no more.
    EXPECT_LE(transactions, frames);
    EXPECT_GE(transactions, paying_frames);
}

}  // namespace
}  // namespace mf::test
