/*
 * Checks the coins a hit pays and the text that shows them, in two table-driven tests that do not
 * depend on each other. Rows of damage, levels and expected coins run as separate test cases,
 * while the text rows share one loop and one string. Both tables go up to the largest int32, where
 * plain integer arithmetic would overflow.
 */
#include "combat/hit_reward.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace mf {
namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// level_unlock picks the factor: -5 pays like 0, and 49 pays like 4. At level 2, 100 x 3 x 2 = 600
// at 0.125 pays 75.
struct RewardCase {
    int32_t damage, human_level, animal_level, level_unlock;
    int32_t coins;
};

class HitRewardTable : public ::testing::TestWithParam<RewardCase> {};

TEST_P(HitRewardTable, PaysTheLevelFactorOfTheProductTruncated) {
    const RewardCase c = GetParam();
    EXPECT_EQ(HitReward::Coins(c.damage, c.human_level, c.animal_level, c.level_unlock), c.coins);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, HitRewardTable,
    ::testing::Values(
        // 0.25 x 10 = 2.5 pays 2; 0.125 x 10 = 1.25 pays 1; 0.7 x 10 pays 7 in single
        // precision (a double product would be 6.99999...).
        RewardCase{10, 1, 1, 0, 2}, RewardCase{10, 1, 1, 1, 1}, RewardCase{10, 1, 1, 4, 7},
        RewardCase{10, 1, 1, -5, 2}, RewardCase{7, 1, 1, 3, 0}, RewardCase{100, 3, 2, 2, 75},
        RewardCase{10, 1, 1, 49, 7}, RewardCase{10, 1, 1, kMax, 7},
        // The product saturates instead of wrapping, and so does the reward.
        RewardCase{100000, 100000, 1, 4, static_cast<int32_t>(0.7f * 2147483647.0f)},
        RewardCase{kMax, kMax, kMax, 0, static_cast<int32_t>(0.25f * 2147483647.0f)},
        RewardCase{kMax, kMax, kMax, 4, static_cast<int32_t>(0.7f * 2147483647.0f)}));

TEST(HitReward, TheTextRoundsDownByItsMagnitude) {
    const struct {
        int32_t coins;
        const char* text;
    } cases[] = {
        {0, "$0"},
        {4999, "$4999"},
        {5000, "$5000"},
        {12345, "$12000"},
        {999999, "$999000"},
        {1000000, "$1000000"},
        {2500000, "$2000000"},
        {999999999, "$999000000"},
        {1000000000, "$1000000000"},
        {kMax, "$2000000000"},
    };
    // One string serves the whole loop, so WriteText has to replace the old text; appending would
    // give "$0$4999" on the second row.
    std::string text;
    for (const auto& c : cases) {
        HitReward::WriteText(c.coins, text);
        EXPECT_EQ(text, c.text) << c.coins;
    }
}

}  // namespace
}  // namespace mf
