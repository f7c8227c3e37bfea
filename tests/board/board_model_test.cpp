// The board's one record of its cells: what a drop does, and that each drop leaves one team
// text in the store, written once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board_model.h"
#include "headless_game.h"

namespace mf::test {
namespace {

// Forwards to the test's store and counts the writes of the saved team.
class CountingStore final : public KeyValueStore {
public:
    explicit CountingStore(KeyValueStore& inner) : inner_(inner) {}

    int team_writes = 0;

    int32_t GetInt(std::string_view key, int32_t value) const override {
        return inner_.GetInt(key, value);
    }
    void SetInt(std::string_view key, int32_t value) override { inner_.SetInt(key, value); }
    std::string GetString(std::string_view key, std::string_view value) const override {
        return inner_.GetString(key, value);
    }
    void SetString(std::string_view key, std::string_view value) override {
        if (key == "current_team") ++team_writes;
        inner_.SetString(key, value);
    }
    bool HasKey(std::string_view key) const override { return inner_.HasKey(key); }
    std::vector<Entry> Entries() const override { return inner_.Entries(); }
    bool Commit(std::string& error) override { return inner_.Commit(error); }
    bool TakeNewSaveFailure() override { return inner_.TakeNewSaveFailure(); }

private:
    KeyValueStore& inner_;
};

using Kind = BoardModel::DropKind;

struct DropCase {
    const char* name;
    int level_unlock;
    std::vector<team_position> team;
    // A unit made on this cell in the frame of the drop: it has not joined the living yet.
    int arriving_cell;
    int from, to;
    Kind kind;
    std::vector<team_position> after;
};

void PrintTo(const DropCase& c, std::ostream* out) {
    *out << c.name;
}

class BoardDrops : public HeadlessGame, public ::testing::WithParamInterface<DropCase> {};

TEST_P(BoardDrops, EachDropLeavesOneTeamTextWrittenAtMostOnce) {
    const DropCase& c = GetParam();
    current_team saved;
    saved.positions = c.team;
    SaveTeam(TeamText::Serialize(saved));
    store_.SetInt("level_unlock", c.level_unlock);
    store_.SetInt("coin", 1000);
    Start();
    if (c.arriving_cell >= 0)
        level().SpawnAlly(Cell(c.arriving_cell), evolution::e1, animal_type::animal, true, false);
    const std::string before = team();

    CountingStore counting(store_);
    world().services().Provide<KeyValueStore>(&counting);
    EXPECT_EQ(level().Drop(c.from, c.to), c.kind);
    const bool changed = c.kind != Kind::Back;
    EXPECT_EQ(counting.team_writes, changed ? 1 : 0);

    current_team expected;
    expected.positions = c.after;
    EXPECT_EQ(team(), changed ? TeamText::Serialize(expected) : before);
    // The level's own copy is the text the store holds.
    EXPECT_EQ(TeamText::Serialize(level().currentTeam), team());
    world().services().Provide<KeyValueStore>(&store_);
}

const DropCase kDrops[] = {
    {"MoveOntoAFreeCellKeepsTheEntrysPlace",
     3,
     {Animal(0, 2), Human(0, 1)},
     -1,
     2,
     7,
     Kind::Move,
     {Animal(0, 7), Human(0, 1)}},
    {"MergeOfEqualUnitsAppendsTheMergedEntry",
     3,
     {Animal(1, 2), Human(0, 1), Animal(1, 5)},
     -1,
     5,
     2,
     Kind::Merge,
     {Human(0, 1), Animal(2, 2)}},
    {"TopTierUnitsAreRefused", 3, {Animal(10, 3), Animal(10, 4)}, -1, 3, 4, Kind::Back, {}},
    {"DifferentKindsAreRefused", 3, {Animal(1, 3), Human(1, 4)}, -1, 3, 4, Kind::Back, {}},
    {"DifferentTiersAreRefused", 3, {Animal(1, 3), Animal(2, 4)}, -1, 3, 4, Kind::Back, {}},
    {"TheOwnCellSendsBack", 3, {Animal(1, 3), Animal(1, 4)}, -1, 3, 3, Kind::Back, {}},
    {"OffTheBoardSendsBack", 3, {Animal(1, 3)}, -1, 3, -1, Kind::Back, {}},
    {"PastTheLastCellSendsBack", 3, {Animal(1, 3)}, -1, 3, kBoardCellCount, Kind::Back, {}},
    {"AnEmptyCellHasNothingToDrop", 3, {Animal(1, 3)}, -1, 8, 9, Kind::Back, {}},
    // The arriving unit is an equal one: it still neither merges nor is stood on.
    {"ACellWithAnArrivingUnitIsTaken", 3, {Animal(0, 3)}, 6, 3, 6, Kind::Back, {}},
    {"TheFirstLevelWithTwoUnitsMovesOnlyToTheHandsCell",
     0,
     {Animal(0, 2), Human(0, 1)},
     -1,
     2,
     5,
     Kind::Back,
     {}},
    {"TheFirstLevelsHandCellTakesTheMove",
     0,
     {Animal(0, 2), Human(0, 1)},
     -1,
     2,
     12,
     Kind::Move,
     {Animal(0, 12), Human(0, 1)}},
};

INSTANTIATE_TEST_SUITE_P(Table, BoardDrops, ::testing::ValuesIn(kDrops),
                         [](const auto& info) { return std::string(info.param.name); });

using BoardRecord = HeadlessGame;

TEST_F(BoardRecord, ACellIsTakenFromTheFrameItsUnitIsMadeUntilItsUnitGoes) {
    SaveTeam(TeamOf({Animal(0, 3), Animal(0, 4)}));
    Start();
    level().SpawnAlly(Cell(9), evolution::e1, animal_type::human, true, false);
    EXPECT_FALSE(level().board.Free(9));
    EXPECT_EQ(level().board.Living(9), nullptr);
    host().StepFrames(1);
    EXPECT_NE(level().board.Living(9), nullptr);
    // The merge frees the dragged unit's cell at once.
    level().Merge(*AllyOn(4), *AllyOn(3), animal_type::animal);
    EXPECT_TRUE(level().board.Free(3));
    EXPECT_FALSE(level().board.Free(4));
}

TEST_F(BoardRecord, AUnitThatDiesFreesItsCellForPurchasesButStillLiesThere) {
    SaveTeam(TeamOf({Animal(0, 3), Human(0, 4)}));
    Start();
    Ally& dying = *AllyOn(3);
    level().RemoveAlly(dying, true);
    EXPECT_TRUE(level().board.Free(3));
    EXPECT_TRUE(level().board.Fallen(3));
    // Its entry stays: the next level restores the whole team.
    EXPECT_EQ(team(), TeamOf({Animal(0, 3), Human(0, 4)}));
    dying.object().Destroy();
    host().StepFrames(1);
    EXPECT_FALSE(level().board.Fallen(3));
    EXPECT_FALSE(level().board.Free(4));
}

}  // namespace
}  // namespace mf::test
