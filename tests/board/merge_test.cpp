/*
 * Runs merges and moves on a headless game and checks the saved team as well as the live board. A
 * case writes a team and counters to the store, boots with Start, acts on the level, then
 * compares. The saved record and counters are already right when the call returns, while the list
 * of allies catches up a frame later, hence the single steps before the scene is read.
 */
#include <gtest/gtest.h>

#include <set>

#include "headless_game.h"

namespace mf::test {
namespace {

using Merge = HeadlessGame;

TEST_F(Merge, TwoEqualUnitsBecomeTheNextTierOnTheTargetCell) {
    SaveTeam(TeamOf({Animal(0, 2), Human(0, 1), Animal(0, 5)}));
    store_.SetInt("animal_spawn_count", 2);
    store_.SetInt("coin", 5);
    Start();
    level().Merge(*AllyOn(2), *AllyOn(5), animal_type::animal);
    // The record is stored before the merge returns: the two entries gone, the new one last.
    EXPECT_EQ(team(), TeamOf({Human(0, 1), Animal(1, 2)}));
    EXPECT_EQ(profile().animal_level(), 2);
    EXPECT_EQ(profile().animal_spawn_count(), 3);
    // One frame lets the merged unit join the list of allies and the two consumed ones leave it.
    host().StepFrames(1);
    ASSERT_EQ(level().allies.size(), 2u);
    EXPECT_EQ(AllyOn(5), nullptr);
    ASSERT_NE(AllyOn(2), nullptr);
    EXPECT_EQ(AllyOn(2)->evolution, evolution::e2);
    // Tier number 2 and three animals spawned.
    EXPECT_EQ(level().price_animal, 4 + 9 * 16);
    // The merge bursts where the merged unit stands.
    ASSERT_TRUE(level().merge_par);
    EXPECT_TRUE(level().merge_par->playing());
    const Vec3 burst = level().merge_par->transform().position();
    const Vec3 cell = level().grid->grids[2]->transform().position();
    EXPECT_FLOAT_EQ(burst.x, cell.x);
    EXPECT_FLOAT_EQ(burst.z, cell.z);
}

// Two units of tier index 2 give index 3, tier number 4, which is below the stored 6, so the
// record must not drop. The first argument names the cell that stays: 9 here.
TEST_F(Merge, AKnownTierLeavesTheHighestTierAlone) {
    SaveTeam(TeamOf({Human(2, 0), Human(2, 9)}));
    store_.SetInt("human_level", 6);
    Start();
    level().Merge(*AllyOn(9), *AllyOn(0), animal_type::human);
    EXPECT_EQ(profile().human_level(), 6);
    EXPECT_EQ(team(), TeamOf({Human(3, 9)}));
}

TEST_F(Merge, TwoTenthTierUnitsMakeTheTopTier) {
    SaveTeam(TeamOf({Animal(9, 3), Animal(9, 4)}));
    Start();
    level().Merge(*AllyOn(4), *AllyOn(3), animal_type::animal);
    EXPECT_EQ(profile().animal_level(), 11);
    host().StepFrames(1);
    EXPECT_EQ(AllyOn(4)->evolution, evolution::e11);
}

TEST_F(Merge, TopTierUnitsNeverMerge) {
    SaveTeam(TeamOf({Animal(10, 3), Animal(10, 4)}));
    Start();
    const std::string before = team();
    level().Merge(*AllyOn(4), *AllyOn(3), animal_type::animal);
    host().StepFrames(1);
    EXPECT_EQ(team(), before);
    EXPECT_EQ(level().allies.size(), 2u);
    EXPECT_EQ(profile().animal_spawn_count(), 0);
}

// Unlike a merge, which appends its result, a move keeps the entry's place in the record: the
// animal stays second and just its cell changes from 3 to 12.
TEST_F(Merge, AMoveRePointsTheEntryInPlace) {
    SaveTeam(TeamOf({Human(4, 0), Animal(1, 3), Animal(0, 8)}));
    Start();
    level().MoveAllyToNewGrid(Cell(3), Cell(12));
    EXPECT_EQ(team(), TeamOf({Human(4, 0), Animal(1, 12), Animal(0, 8)}));
}

TEST_F(Merge, APurchaseRightAfterAMergeLeavesTheMergedCellToTheNewUnit) {
    // Thirteen cells taken after the merge, the merged unit still arriving on cell 0.
    current_team team;
    team.positions = {Animal(0, 0), Animal(0, 1)};
    for (int cell = 2; cell < kBoardCellCount - 1; ++cell) team.positions.push_back(Human(1, cell));
    SaveTeam(TeamText::Serialize(team));
    store_.SetInt("coin", 100000);
    store_.SetInt("level_unlock", 9);
    // After the merge cells 1 and 14 are the free ones, and two purchases must take exactly those
    // under each seed. No frame runs in between, so cell 0 has to count as taken before its unit
    // is listed.
    for (uint64_t seed = 1; seed <= 6; ++seed) {
        Start(seed);
        level().Merge(*AllyOn(0), *AllyOn(1), animal_type::animal);
        level().BuyBow();
        level().BuyBow();
        host().StepFrames(1);
        std::set<int> cells;
        for (const Ref<Ally>& ally : level().allies)
            EXPECT_TRUE(cells.insert(CellOf(*ally)).second) << "seed " << seed;
        // The local team hides the fixture's method of the same name, hence this->.
        current_team saved = TeamText::Parse(this->team()).team;
        EXPECT_EQ(saved.positions.size(), 15u);
        EXPECT_EQ(level().allies.size(), 15u);
        // The run has overwritten the saved team, so the fourteen starting units are put back for
        // the next seed.
        SaveTeam(TeamText::Serialize(team));
    }
}

}  // namespace
}  // namespace mf::test
