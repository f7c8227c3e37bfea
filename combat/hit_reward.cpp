/*
 * Works out a hit's coins and their text without shared state: Coins scales a saturated product by
 * LevelFactor, while WriteText rounds through ShownValue, so the text can show less than Coins
 * returned.
 */
#include "combat/hit_reward.h"

#include <charconv>
#include <limits>

#include "platform/saturating.h"

namespace mf {
namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

}  // namespace

float HitReward::LevelFactor(int32_t level_unlock) {
    if (level_unlock < 1) return 0.25f;
    if (level_unlock <= 3) return 0.125f;
    return 0.7f;
}

int32_t HitReward::Coins(int32_t damage, int32_t human_level, int32_t animal_level,
                         int32_t level_unlock) {
    // Widening the first factor makes both multiplications 128-bit, which three 32-bit values
    // cannot overflow.
    const int32_t product =
        SaturateToInt32(static_cast<__int128>(damage) * human_level * animal_level);
    // Float matters here: 0.7f * 10 rounds to exactly 7, while in double it stays just below and
    // would truncate to 6.
    const float reward = LevelFactor(level_unlock) * static_cast<float>(product);
    // 2^31 is exactly representable; anything from it up no longer fits.
    if (reward >= 2147483648.0f) return kMax;
    if (reward <= -2147483648.0f) return kMin;
    return static_cast<int32_t>(reward);
}

int64_t HitReward::ShownValue(int32_t coins) {
    const int64_t v = coins;
    if (v < 5000) return v;
    // Integer division drops the remainder: 12345 gives 12000.
    if (v < 1'000'000) return v / 1000 * 1000;
    if (v < 1'000'000'000) return v / 1'000'000 * 1'000'000;
    return v / 1'000'000'000 * 1'000'000'000;
}

void HitReward::WriteText(int32_t coins, std::string& out) {
    // A 64-bit value needs at most 20 characters, so to_chars cannot run out of room.
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, ShownValue(coins)).ptr;
    out.assign("$");
    out.append(digits, end);
}

}  // namespace mf
