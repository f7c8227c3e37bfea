/*
 * Checks the shop from its price arithmetic up to its buttons. The first part calls the price
 * functions directly with tables of counters; the rest boots a headless game from stored coins,
 * counters and team, buys through the level, and reads back coins, units and controls. The direct
 * calls have to stand above the alias that renames the fixture to Shop, since from there on the
 * name means the fixture. Coins are charged within the call, but a new unit is listed a frame
 * later, so the cases step frames before counting allies.
 */
#include <gtest/gtest.h>

#include <set>

#include "feedback/noti_popup.h"
#include "headless_game.h"
#include "platform/button.h"
#include "platform/text.h"

namespace mf::test {
namespace {

// One row of a price table: level is the tier number the price is based on, count the number of
// units of that kind spawned so far, and price the expected charge after rounding.
struct PriceCase {
    animal_type kind;
    int32_t level, count, price;
};

class PriceFormula : public ::testing::TestWithParam<PriceCase> {};

// The price is two to the power of the tier plus sixteen times the square of the count: tier 3 and
// count 5 give 8 + 400 = 408. An animal count of 1 is the exception and costs a flat 2 at any tier
// in the table, where a human at count 1 costs 2 + 16 = 18.
TEST_P(PriceFormula, GrowsWithTheTierAndTheSquareOfTheCount) {
    const PriceCase c = GetParam();
    EXPECT_EQ(Shop::Price(c.kind, c.level, c.count), c.price);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PriceFormula,
    ::testing::Values(
        // The free first animal counts as a spawn, so the first animal bought costs 2.
        PriceCase{animal_type::animal, 1, 1, 2}, PriceCase{animal_type::human, 1, 0, 2},
        PriceCase{animal_type::animal, 1, 2, 66}, PriceCase{animal_type::human, 1, 1, 18},
        PriceCase{animal_type::animal, 3, 5, 408}, PriceCase{animal_type::animal, 3, 1, 2},
        // 6402 is charged as the 6000 that "6K" shows.
        PriceCase{animal_type::human, 1, 20, 6000},
        // Counters out of all reason stay within the 32-bit range.
        PriceCase{animal_type::human, 300, 1'000'000, 2'000'000'000}));

class PriceAtExtremes : public ::testing::TestWithParam<PriceCase> {};

// Hand-edited profiles may hold any 32-bit counter: the price is computed without overflow
// (run under the sanitizers of the dev build) and capped at the largest charge, shown rounded.
TEST_P(PriceAtExtremes, StaysWithinTheIntegerRange) {
    const PriceCase c = GetParam();
    EXPECT_EQ(Shop::Price(c.kind, c.level, c.count), c.price);
}

constexpr int32_t kMax = INT32_MAX;
constexpr int32_t kMin = INT32_MIN;
// The cap of 2,147,483,647 cut down to whole billions, the amount a "2B" caption stands for. Rows
// on either side of the cap therefore expect the same charge.
constexpr int32_t kCapShown = 2'000'000'000;

// The rows walk up to each limit and past it. Rounding applies below the cap too: count 100 gives
// 160,002 and is charged as 160,000, and 2^30 is charged as one billion. In the last row the
// hugely negative tier adds nothing, which leaves the 25 · 16 = 400 of the count.
INSTANTIATE_TEST_SUITE_P(
    Table, PriceAtExtremes,
    ::testing::Values(PriceCase{animal_type::human, 1, 0, 2},
                      PriceCase{animal_type::human, 1, 1, 18},
                      PriceCase{animal_type::human, 1, 100, 160'000},
                      // The last count below the cap: 11585² · 16 + 2 = 2,147,395,602.
                      PriceCase{animal_type::human, 1, 11'585, kCapShown},
                      PriceCase{animal_type::human, 1, 11'586, kCapShown},
                      // Past about 7.6e8 the square times 16 no longer fits 64 bits.
                      PriceCase{animal_type::human, 1, 760'000'000, kCapShown},
                      PriceCase{animal_type::human, 1, 800'000'000, kCapShown},
                      PriceCase{animal_type::human, 1, kMax, kCapShown},
                      PriceCase{animal_type::animal, 1, kMax, kCapShown},
                      PriceCase{animal_type::animal, 1, kMax - 1, kCapShown},
                      // Below zero a count still squares to a positive growth.
                      PriceCase{animal_type::human, 1, -1, 18},
                      PriceCase{animal_type::human, 1, kMin, kCapShown},
                      PriceCase{animal_type::animal, 1, kMin, kCapShown},
                      // The tier's power of two: 2^30 fits, 2^31 and beyond are capped.
                      PriceCase{animal_type::human, 30, 0, 1'000'000'000},
                      PriceCase{animal_type::human, 31, 0, kCapShown},
                      PriceCase{animal_type::human, kMax, 0, kCapShown},
                      PriceCase{animal_type::human, kMax, kMax, kCapShown},
                      PriceCase{animal_type::human, kMin, 5, 400}));

// The bonus price is the plain price times a factor, 640 for the e7 offer and 48 for the e4 offer
// as the first two rows show: 2 · 640 = 1280 and 66 · 48 = 3168. Products above the 32-bit range
// stop at INT32_MAX.
TEST(BonusPrice, IsTheTruncatedProductCappedAtTheIntegerRange) {
    EXPECT_EQ(Shop::BonusPrice(2, Shop::kBonusPrice7), 1280);
    EXPECT_EQ(Shop::BonusPrice(66, Shop::kBonusPrice4), 3168);
    EXPECT_EQ(Shop::BonusPrice(2'147'000'000, Shop::kBonusPrice7), INT32_MAX);
    EXPECT_EQ(Shop::BonusPrice(INT32_MAX, Shop::kBonusPrice7), INT32_MAX);
    EXPECT_EQ(Shop::BonusPrice(INT32_MAX, Shop::kBonusPrice4), INT32_MAX);
    // Exact just below the cap, where a float would already have rounded up to 2^31.
    EXPECT_EQ(Shop::BonusPrice(44'739'242, Shop::kBonusPrice4), 2'147'483'616);
    EXPECT_EQ(Shop::BonusPrice(0, Shop::kBonusPrice7), 0);
    // A negative price gives 0, so a bonus purchase can't turn into a payout.
    EXPECT_EQ(Shop::BonusPrice(INT32_MIN, Shop::kBonusPrice7), 0);
}

using Shop = HeadlessGame;

// Twenty humans spawned make 2 + 400 · 16 = 6402. The charge is rounded to match the caption, so
// the player pays exactly what "6K" says.
TEST_F(Shop, TheSixPricesShownAreTheRoundedOnes) {
    SaveTeam(TeamOf({Animal(0, 2)}));
    store_.SetInt("human_spawn_count", 20);
    store_.SetInt("coin", 1);
    Start();
    EXPECT_EQ(level().price_human, 6000);
    EXPECT_EQ(level().txt_human->text, "6K");
    // The caption has a child text that must be kept equal to it; updating one alone would show
    // two different prices.
    EXPECT_EQ(level().txt_human->object().child(0).GetComponent<Text>()->text, "6K");
}

TEST_F(Shop, SuccessiveAnimalsAreChargedThePriceShownBeforeEach) {
    SaveTeam(TeamOf({Animal(0, 2)}));
    store_.SetInt("animal_spawn_count", 1);
    store_.SetInt("coin", 1000);
    store_.SetInt("level_unlock", 2);  // past the first lessons, which set coins of their own
    Start();
    std::vector<int32_t> charges;
    for (int i = 0; i < 5; ++i) {
        // The charge is measured as the drop in coins over one purchase. The five charges add up
        // to 474, well within the 1000 coins, so no purchase is refused for lack of money.
        const int32_t before = profile().coin();
        level().BuyAnimal();
        host().StepFrames(1);
        charges.push_back(before - profile().coin());
    }
    EXPECT_EQ(charges, (std::vector<int32_t>{2, 2, 66, 146, 258}));
    // One counted spawn plus five purchases. The live allies and the saved entries both reach six
    // as well, from the single starting animal.
    EXPECT_EQ(profile().animal_spawn_count(), 6);
    EXPECT_EQ(level().allies.size(), 6u);
    EXPECT_EQ(TeamText::Parse(team()).team.positions.size(), 6u);
}

// At this count the growth term exceeds even 64 bits, yet the purchase must go through at the
// capped price and leave 147,483,647 coins. The counter still goes up by one, as it is below its
// own limit.
TEST_F(Shop, AHugeStoredCountChargesTheCappedPriceAndCounts) {
    SaveTeam(TeamOf({Animal(0, 2)}));
    store_.SetInt("level_unlock", 3);
    store_.SetInt("human_spawn_count", 800'000'000);
    store_.SetInt("coin", INT32_MAX);
    Start();
    EXPECT_EQ(level().price_human, 2'000'000'000);
    EXPECT_EQ(level().txt_human->text, "2B");
    level().BuyBow();
    host().StepFrames(1);
    EXPECT_EQ(profile().coin(), INT32_MAX - 2'000'000'000);
    EXPECT_EQ(profile().human_spawn_count(), 800'000'001);
}

// One more spawn would wrap the counter to a negative number, so it has to stay at INT32_MAX. Both
// ways of spawning are tried, with coins and by video.
TEST_F(Shop, ASpawnCountAtTheLargestValueStaysThere) {
    SaveTeam(TeamOf({Animal(0, 2)}));
    store_.SetInt("level_unlock", 3);
    store_.SetInt("animal_spawn_count", INT32_MAX);
    store_.SetInt("human_spawn_count", INT32_MAX);
    store_.SetInt("coin", INT32_MAX);
    Start();
    level().BuyBow();
    host().StepFrames(1);
    host().ads().ScriptRewarded(true);
    // The first purchase leaves 147,483,647 coins, too few for a second at two billion, so the
    // other kind comes by video.
    level().BuyAnimalByAds();
    host().StepFrames(2);
    EXPECT_EQ(profile().human_spawn_count(), INT32_MAX);
    EXPECT_EQ(profile().animal_spawn_count(), INT32_MAX);
    EXPECT_EQ(level().allies.size(), 3u);
    EXPECT_EQ(level().price_animal, 2'000'000'000);
}

// At count 2 an animal costs 2 + 4 · 16 = 66, so 65 coins are one short. The refusal must leave
// coins and saved team as they were.
TEST_F(Shop, TooFewCoinsRefuseWithANoticeAndChangeNothing) {
    SaveTeam(TeamOf({Animal(0, 2)}));
    store_.SetInt("animal_spawn_count", 2);
    store_.SetInt("coin", 65);
    store_.SetInt("level_unlock", 2);  // past the first lessons, which set coins of their own
    Start();
    const std::string before = team();
    level().BuyAnimal();
    host().StepFrames(1);
    EXPECT_EQ(profile().coin(), 65);
    EXPECT_EQ(team(), before);
    EXPECT_TRUE(Shown("noti_popup"));
    EXPECT_EQ(level().noti_popup->txtNoti->text, "Not enough money");
}

// The other side of the same limit: 66 coins for a price of 66. The button for an affordable price
// must be the one on show, and the purchase may empty the purse to 0.
TEST_F(Shop, CoinsExactlyEqualToThePriceBuy) {
    SaveTeam(TeamOf({Animal(0, 2)}));
    store_.SetInt("animal_spawn_count", 2);
    store_.SetInt("coin", 66);
    store_.SetInt("level_unlock", 3);
    Start();
    EXPECT_TRUE(Shown("buy_animal"));
    EXPECT_FALSE(Shown("notbuy_animal"));
    level().BuyAnimal();
    EXPECT_EQ(profile().coin(), 0);
}

// The expected offer for a level index and a purse. icon7 tells the e7 icon from the e4 one and is
// checked just when bonus_shown is true.
struct BonusCase {
    int level_index;
    int32_t coins;
    bool bonus_shown;
    bool icon7;
};

// HeadlessGame is already a test fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class BonusButtons : public HeadlessGame, public ::testing::WithParamInterface<BonusCase> {};

TEST_P(BonusButtons, OfferTheDearestTierTheCoinsCoverFromLevelIndexSix) {
    const BonusCase c = GetParam();
    // Price 2 for both kinds: bonus prices 96 (e4) and 1280 (e7).
    SaveTeam(TeamOf({Animal(0, 2)}));
    // A count of 1 keeps the animal price at its flat 2, and a human with no stored count costs 2
    // as well, so the same coin limits hold for both buttons.
    store_.SetInt("animal_spawn_count", 1);
    store_.SetInt("coin", c.coins);
    store_.SetInt("level_unlock", c.level_index);
    Start();
    EXPECT_EQ(Shown("buy_animal2"), c.bonus_shown);
    EXPECT_EQ(Shown("buy_human2"), c.bonus_shown);
    if (c.bonus_shown) {
        EXPECT_EQ(level().i_animal7->active_self(), c.icon7);
        EXPECT_EQ(level().i_animal4->active_self(), !c.icon7);
    }
    // The caption follows the coins at every level, shown or not.
    const char* caption = c.coins >= 1280 ? "1280" : c.coins >= 96 ? "96" : "";
    // At index 5 with 100000 coins the button is hidden and the caption still reads "1280". Below
    // 96 coins no tier is affordable and the caption is empty.
    EXPECT_EQ(level().txt_animal2->text, caption);
}

// The index 5 row has coins to spare, so the level alone hides the offer. The pairs 1280 and 1279,
// 96 and 95 sit on either side of the two bonus prices.
INSTANTIATE_TEST_SUITE_P(
    AroundLevelIndexSix, BonusButtons,
    ::testing::Values(BonusCase{5, 100000, false, false}, BonusCase{6, 1280, true, true},
                      BonusCase{6, 1279, true, false}, BonusCase{6, 96, true, false},
                      BonusCase{6, 95, false, false}, BonusCase{7, 5000, true, true}));

TEST_F(Shop, TheBonusButtonBuysTheTierOfItsIcon) {
    SaveTeam(TeamOf({Animal(0, 2)}));
    store_.SetInt("animal_spawn_count", 1);
    store_.SetInt("coin", 2000);
    store_.SetInt("level_unlock", 6);
    Start();
    level().BuyAnimal2();
    host().StepFrames(1);
    EXPECT_EQ(profile().coin(), 2000 - 1280);
    ASSERT_EQ(level().allies.size(), 2u);
    EXPECT_EQ(level().allies[1]->evolution, evolution::e7);
    // The animal price is 66 now; the 720 coins left cover only the human e4 offer (96).
    EXPECT_FALSE(Shown("buy_animal2"));
    // With the animal price at 66 its cheaper offer costs 66 · 48 = 3168, beyond the 720 coins.
    // The human price is still 2, so its offers stay at 96 and 1280 and the e4 icon is the one
    // lit.
    EXPECT_TRUE(level().i_human4->active_self());
    EXPECT_FALSE(level().i_human7->active_self());
    level().BuyBow2();
    host().StepFrames(1);
    EXPECT_EQ(profile().coin(), 720 - 96);
    EXPECT_EQ(level().allies[2]->animalType, animal_type::human);
    EXPECT_EQ(level().allies[2]->evolution, evolution::e4);
}

// The purse is full, so it can't be the coins that hide the controls. The variants for an
// unaffordable price must be hidden too, or one would take the place of its counterpart.
TEST_F(Shop, TheFirstLevelsHideTheShopWhileBothTiersAreOne) {
    SaveTeam(TeamOf({Animal(0, 2), Animal(0, 3)}));
    store_.SetInt("coin", 100000);
    store_.SetInt("level_unlock", 1);
    Start();
    for (const char* button :
         {"buy_animal", "notbuy_animal", "buy_human", "notbuy_human", "buy_animal2", "buy_human2"})
        EXPECT_FALSE(Shown(button)) << button;
}

TEST_F(Shop, TheLastFreeCellShutsTheShop) {
    current_team team;
    // Cells 0 to 13 are filled, which leaves cell 14 as the one place a purchase can go.
    for (int cell = 0; cell < kBoardCellCount - 1; ++cell) team.positions.push_back(Human(0, cell));
    SaveTeam(TeamText::Serialize(team));
    store_.SetInt("coin", 100000);
    store_.SetInt("level_unlock", 4);
    Start();
    EXPECT_TRUE(Shown("buy_animal"));
    level().BuyAnimal();
    EXPECT_EQ(AllyOn(14), nullptr) << "the new unit joins one frame later";
    host().StepFrames(1);
    EXPECT_NE(AllyOn(14), nullptr);
    for (const char* button :
         {"buy_animal", "notbuy_animal", "buy_human", "notbuy_human", "buy_animal2", "buy_human2"})
        EXPECT_FALSE(Shown(button)) << button;
    EXPECT_TRUE(Shown("txt_all_positio_filled"));
}

// Coins and level index are high enough for plain and bonus purchases alike, which leaves the full
// board as the reason for refusal. Each of the six ways to buy is tried.
TEST_F(Shop, APurchaseWithNoFreeCellDoesNothing) {
    current_team full;
    for (int cell = 0; cell < kBoardCellCount; ++cell) full.positions.push_back(Animal(0, cell));
    SaveTeam(TeamText::Serialize(full));
    store_.SetInt("coin", 100000);
    store_.SetInt("level_unlock", 7);
    Start();
    const std::string before = team();
    const int32_t spawned = profile().animal_spawn_count();
    level().BuyAnimal();
    level().BuyBow();
    level().BuyAnimal2();
    level().BuyBow2();
    level().BuyAnimalByAds();
    level().BuyBowByAds();
    host().StepFrames(2);
    EXPECT_EQ(profile().coin(), 100000);
    EXPECT_EQ(team(), before);
    EXPECT_EQ(profile().animal_spawn_count(), spawned);
    EXPECT_EQ(level().allies.size(), 15u);
    // The board is checked before a video is requested, so the player isn't made to watch one that
    // can give nothing.
    EXPECT_TRUE(host().ads().requests().empty());
}

// The unit costs no coins but counts as a spawn, so it raises the price of the next human like a
// paid one.
TEST_F(Shop, AWatchedVideoGivesAFreeUnitWithoutCoins) {
    SaveTeam(TeamOf({Animal(0, 2)}));
    store_.SetInt("coin", 7);
    store_.SetInt("level_unlock", 2);  // past the first lessons, which set coins of their own
    Start();
    host().ads().ScriptRewarded(true);
    level().BuyBowByAds();
    // The steps cover both the answer of the video and the joining of the unit it gives.
    host().StepFrames(2);
    ASSERT_EQ(host().ads().requests().size(), 1u);
    EXPECT_EQ(host().ads().requests()[0].where, "buy_human_start");
    ASSERT_EQ(level().allies.size(), 2u);
    EXPECT_EQ(level().allies[1]->animalType, animal_type::human);
    EXPECT_EQ(profile().coin(), 7);
    EXPECT_EQ(profile().human_spawn_count(), 1);
}

// The scripted answer is false: the request was made, but no unit may come of it, and the player
// gets a notice instead.
TEST_F(Shop, AnUnfinishedVideoAsksToTryAgain) {
    SaveTeam(TeamOf({Animal(0, 2)}));
    Start();
    host().ads().ScriptRewarded(false);
    level().BuyAnimalByAds();
    host().StepFrames(2);
    EXPECT_EQ(host().ads().requests()[0].where, "buy_animal_start");
    EXPECT_EQ(level().allies.size(), 1u);
    EXPECT_EQ(level().noti_popup->txtNoti->text, "Try again");
}

TEST_F(Shop, TheShopButtonsBuyThroughTheirClicks) {
    SaveTeam(TeamOf({Animal(0, 2)}));
    store_.SetInt("animal_spawn_count", 1);
    store_.SetInt("coin", 10);
    store_.SetInt("level_unlock", 2);
    Start();
    Button* buy = level().buy_human->GetComponent<Button>();
    ASSERT_NE(buy, nullptr);
    // Goes through the button's click event instead of calling the level, so it fails if the
    // control isn't wired to a purchase. The human price is 2 with no stored count, hence 10 - 2 =
    // 8.
    buy->onClick.Invoke();
    EXPECT_EQ(profile().coin(), 8);
}

// The scene fills each kind's side with that kind's own controls, and the level's names
// read the same controls.
TEST_F(Shop, EachSideHoldsItsOwnKindsControlsUnderTheLevelsNames) {
    Start();
    LevelControl& l = level();
    for (const animal_type kind : {animal_type::animal, animal_type::human}) {
        const std::string k = kind == animal_type::animal ? "animal" : "human";
        SCOPED_TRACE(k);
        const ShopSide& side = l.shop.side(kind);
        // The first helper reads the name through a component's object, the second straight from a
        // scene object. An unset reference gives an empty string, so a control that was not filled
        // in shows up as a mismatch, not as a crash.
        auto name = [](const auto& ref) { return ref ? ref->object().name() : std::string(); };
        auto object_name = [](const Ref<SceneObject>& ref) {
            return ref ? ref->name() : std::string();
        };
        EXPECT_EQ(object_name(side.buy), "buy_" + k);
        EXPECT_EQ(object_name(side.notbuy), "notbuy_" + k);
        EXPECT_EQ(object_name(side.bonus), "buy_" + k + "2");
        EXPECT_EQ(object_name(side.icon4), "i_" + k + "4");
        EXPECT_EQ(object_name(side.icon7), "i_" + k + "7");
        EXPECT_EQ(object_name(side.ads), "buy_" + k + "_ads");
        EXPECT_EQ(name(side.txt_price), "txt_" + k);
        EXPECT_EQ(name(side.txt_notbuy), "txt_notbuy_" + k);
        EXPECT_EQ(name(side.txt_bonus), "txt_" + k + "2");
    }
    // The level's own names must lead to the very same objects as the sides.
    EXPECT_EQ(l.buy_animal.get(), l.shop.side(animal_type::animal).buy.get());
    EXPECT_EQ(l.i_human7.get(), l.shop.side(animal_type::human).icon7.get());
    // Compared by address: the level's price has to be the side's own field, since a copy with an
    // equal value would go stale at the next price change.
    EXPECT_EQ(&l.price_human, &l.shop.side(animal_type::human).price);
}

}  // namespace
}  // namespace mf::test
