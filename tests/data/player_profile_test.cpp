/*
 * Checks a player's saved progress, read and written as typed properties over a key-value store.
 * The tests build a MemoryStore with a PlayerProfile on it, then often act through one and look
 * through the other, so that a wrong key or a cached value shows up. The team takes the longest
 * path: saving turns it into JSON text, and loading parses that text, drops bad entries, writes
 * the result back and keeps a backup of the damaged text. LoadTeam can therefore change the store,
 * so the stored text is checked after it has run.
 */
#include "data/player_profile.h"

#include <gtest/gtest.h>

#include <limits>

#include "data/team_text.h"
#include "engine/memory_store.h"
#include "tests/support/captured_stderr.h"

namespace mf {
namespace {

constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();

// The search restarts one character after each hit, so overlapping matches count too: "aa" is
// found twice in "aaa".
int CountOf(const std::string& text, const std::string& part) {
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST(PlayerProfile, AFreshProfileReadsTheDefaults) {
    MemoryStore store;
    // The store is declared first so that it outlives the profile that reads through it.
    PlayerProfile profile(store);
    EXPECT_EQ(profile.coin(), 0);
    EXPECT_EQ(profile.level_unlock(), 0);
    EXPECT_EQ(profile.animal_level(), 1);
    EXPECT_EQ(profile.human_level(), 1);
    EXPECT_EQ(profile.animal_spawn_count(), 0);
    EXPECT_EQ(profile.human_spawn_count(), 0);
    EXPECT_EQ(profile.current_team(), "");
    EXPECT_EQ(profile.sound(), 1);
    EXPECT_EQ(profile.music(), 1);
    EXPECT_EQ(profile.vibrate(), 0);
    EXPECT_FALSE(profile.rate_use());
    EXPECT_EQ(profile.open_game_count(), 0);
    EXPECT_EQ(profile.login_day(), -1);
    EXPECT_EQ(profile.day_claimed(), -1);
    EXPECT_EQ(profile.day_count_from_install(), -1);
    EXPECT_FALSE(profile.LoadTeam().has_value());
    EXPECT_TRUE(store.Entries().empty()) << "reading must not write defaults";
}

TEST(PlayerProfile, EachPropertyIsOneKeyOfTheStore) {
    MemoryStore store;
    PlayerProfile profile(store);
    profile.set_open_game_count(7);
    profile.set_level_unlock(12);
    profile.set_day_count_from_install(3);
    // The count lives under "first_open", not under its property name. Saved progress depends on
    // these key strings, so renaming a property must not rename its key.
    EXPECT_EQ(store.GetInt("first_open", 0), 7);
    EXPECT_FALSE(store.HasKey("open_game_count"));
    EXPECT_EQ(store.GetInt("level_unlock", 0), 12);
    // Written behind the profile's back: a copy taken when the profile was built would still give
    // the default of 1 here.
    store.SetInt("human_level", 9);
    EXPECT_EQ(profile.human_level(), 9) << "properties must not cache";
    EXPECT_EQ(profile.day_count_from_install(), 3);
}

TEST(PlayerProfile, VibrateAlwaysReadsZeroAndRateUseIsAnyNonZero) {
    MemoryStore store;
    PlayerProfile profile(store);
    store.SetInt("vibrate", 1);
    EXPECT_EQ(profile.vibrate(), 0);
    store.SetInt("rate_use", 2);
    EXPECT_TRUE(profile.rate_use());
    store.SetInt("rate_use", -1);
    EXPECT_TRUE(profile.rate_use());
    profile.set_rate_use(false);
    // The fallback of 9 tells a stored 0 from a missing key, so turning the flag off has to write
    // the key.
    EXPECT_EQ(store.GetInt("rate_use", 9), 0);
    profile.set_rate_use(true);
    EXPECT_EQ(store.GetInt("rate_use", 9), 1);
}

TEST(PlayerProfile, CoinsSaturateAtTheTopAndNeverGoBelowZero) {
    struct Case {
        int32_t start;
        // The delta is 64 bits wide while the balance is 32, so the sum has to be clamped before
        // it is narrowed. For example, 2000000000 + 2000000000 is 4000000000, which is above
        // 2147483647 and ends at that maximum.
        int64_t delta;
        int32_t expected;
    };
    const Case cases[] = {
        {10, 5, 15},
        {kMaxInt - 1, 1, kMaxInt},
        {kMaxInt - 1, 2, kMaxInt},
        {kMaxInt, kMaxInt, kMaxInt},
        {2000000000, 2000000000, kMaxInt},
        {5, -3, 2},
        {5, -6, 0},
        {0, std::numeric_limits<int64_t>::min() / 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " + " << c.delta);
        // A new store for each case, so no balance carries over from the one before.
        MemoryStore store;
        PlayerProfile profile(store);
        profile.set_coin(c.start);
        profile.AddCoin(c.delta);
        EXPECT_EQ(profile.coin(), c.expected);
    }
    MemoryStore store;
    PlayerProfile profile(store);
    // The setter clamps as well, so a negative balance cannot get in by going round AddCoin.
    profile.set_coin(-5);
    EXPECT_EQ(profile.coin(), 0);
}

TEST(PlayerProfile, SavedTeamRoundTripsThroughTheStore) {
    MemoryStore store;
    PlayerProfile profile(store);
    current_team team{
        {{animal_type::animal, evolution::e1, 2}, {animal_type::human, evolution::e1, 1}}};
    profile.SaveTeam(team);
    // The exact text is compared because it is the saved format: enum values are written as
    // numbers and the members keep this order.
    EXPECT_EQ(
        store.GetString("current_team", ""),
        R"({"positions":[{"type":0,"evolution":0,"index_pos":2},{"type":1,"evolution":0,"index_pos":1}]})");
    EXPECT_EQ(profile.LoadTeam(), team);
    // A backup is made for damaged text only, so a clean load must leave that key absent.
    EXPECT_FALSE(store.HasKey(PlayerProfile::kTeamBackupKey));
    profile.SaveTeam(current_team{});
    EXPECT_EQ(profile.current_team(), R"({"positions":[]})");
    // An empty team that was saved on purpose loads as a team with no entries, which differs from
    // the missing value a fresh profile gives.
    EXPECT_EQ(profile.LoadTeam(), current_team{});
}

TEST(PlayerProfile, ADamagedTeamIsRepairedWithABackupAndOneWarning) {
    struct Case {
        const char* stored;
        bool has_team;
        const char* written_back;
    };
    // In the first case cell 40 lies off the board, so that entry goes and the valid one at cell 1
    // is written back. Where no entry survives, the load gives no team and the stored team reads
    // as empty text.
    const Case cases[] = {
        {R"({"positions":[{"type":0,"evolution":3,"index_pos":40},{"type":1,"evolution":0,"index_pos":1}]})",
         true, R"({"positions":[{"type":1,"evolution":0,"index_pos":1}]})"},
        {R"({"positions":[{"type":0,"evol)", false, ""},
        // Every entry invalid: no team, as for an unreadable text, so the board gets a starter.
        {R"({"positions":[{"type":7,"evolution":0,"index_pos":1},{"type":0,"evolution":0,"index_pos":99}]})",
         false, ""},
        {"\xff\xfe garbage", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        MemoryStore store;
        PlayerProfile profile(store);
        // Coins and level are set so the end of the loop can show that repairing the team leaves
        // other keys alone.
        profile.set_coin(1234);
        profile.set_level_unlock(17);
        store.SetString("current_team", c.stored);

        test::CaptureStderr();
        std::optional<current_team> team = profile.LoadTeam();
        std::string log = test::GetCapturedStderr();

        EXPECT_EQ(team.has_value(), c.has_team);
        EXPECT_EQ(profile.current_team(), c.written_back);
        // The backup must hold the damaged text byte for byte, including the invalid UTF-8 of the
        // last case, as the team key no longer has it.
        EXPECT_EQ(store.GetString(PlayerProfile::kTeamBackupKey, ""), c.stored);
        EXPECT_EQ(CountOf(log, "[warning]"), 1) << log;
        EXPECT_EQ(profile.coin(), 1234);
        EXPECT_EQ(profile.level_unlock(), 17);
        // Once repaired, the next load is clean and quiet.
        test::CaptureStderr();
        EXPECT_EQ(profile.LoadTeam().has_value(), c.has_team);
        EXPECT_EQ(test::GetCapturedStderr(), "");
    }
}

}  // namespace
}  // namespace mf
