// The board driven the way a player drives it: the pointer pressed on a unit's screen
// position, moved frame by frame and released, on the real game scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/level.h"
#include "engine/pointer_input.h"
#include "headless_game.h"
#include "platform/camera.h"
#include "screens/popup.h"
#include "screens/utils.h"
#include "screens/win_popup.h"
#include "tests/support/ui_builder.h"

namespace mf::test {
namespace {

// Runs whole pointer gestures through the live game scene and then reads back what they left: the
// saved team text, the cell a unit stands on, the sounds played and the lit cells. A test calls
// StartAt to write the level and team into the store before the scene boots. The pointer helpers
// step a frame after each event, so the checks see what the game made of it. Ally::current tells
// which unit is held, and GridSelection::current_grid which cell is lit. Two parameterised
// fixtures reuse the same start and drag for drops on a unit and on a free cell.
class BoardInput : public HeadlessGame {
protected:
    // The clips played since the last call, with their volumes.
    std::vector<std::pair<std::string, float>> TakeSounds() {
        std::vector<std::pair<std::string, float>> sounds;
        const auto& played = host().audio().played();
        // The host's list only grows, so reading starts at the count already returned: with 3
        // clips reported and 5 played, this call gives entries 3 and 4.
        for (std::size_t i = sounds_seen_; i < played.size(); ++i)
            sounds.emplace_back(played[i].clip, played[i].volume);
        sounds_seen_ = played.size();
        return sounds;
    }
    // The volume is compared exactly, so a clip played at another volume does not count as a
    // match. Its place in the list does not matter.
    bool Played(const std::vector<std::pair<std::string, float>>& sounds, std::string_view clip,
                float volume) {
        for (const auto& [name, level] : sounds)
            if (name == clip && level == volume) return true;
        return false;
    }
    // The cells whose highlight sprite shows.
    std::vector<int> LitCells() {
        std::vector<int> lit;
        const auto& sprites = level().grid->grid_sprites;
        // A sprite's index is its cell's index. An empty slot counts as unlit.
        for (std::size_t i = 0; i < sprites.size(); ++i)
            if (sprites[i] && sprites[i]->active_self()) lit.push_back(static_cast<int>(i));
        return lit;
    }
    // Both halves are needed: the grid link says which cell the unit belongs to, the position
    // where it is drawn, and one can be right while the other is wrong.
    bool StandsOn(const Ally& unit, int cell) {
        return CellOf(unit) == cell &&
               Distance(unit.transform().position(), CellPosition(cell)) < 1e-4f;
    }
    // An interface panel over this screen point, above everything else.
    Vec2 PanelOver(Vec2 at) {
        SceneObject& canvas = MakeCanvas(world(), "test_canvas", 100);
        MakeImage(canvas, "test_panel", at, {200, 200});
        host().StepFrames(1);
        std::vector<UiHit> hits;
        host().event_system().RaycastAll(at, hits);
        // Checks the setup itself: if the panel missed this point, the tests that expect a blocked
        // touch would be touching the open board.
        EXPECT_TRUE(Utils::IsPointerOverUIElement(hits));
        return at;
    }

    void StartAt(int level_unlock, std::initializer_list<team_position> team) {
        store_.SetInt("level_unlock", level_unlock);
        SaveTeam(TeamOf(team));
        Start();
        // Drops the start-up sounds, so the next call returns only those of the gesture.
        TakeSounds();
    }

private:
    std::size_t sounds_seen_ = 0;
};

// A cell under the interface could never be touched nor dropped on.
TEST_F(BoardInput, EveryCellLiesClearOfTheInterface) {
    StartAt(3, {Animal(0, 2)});
    for (int cell = 0; cell < kBoardCellCount; ++cell) {
        std::vector<UiHit> hits;
        host().event_system().RaycastAll(Screen(CellPosition(cell)), hits);
        // The message is evaluated only on failure, so a clear cell with no hits never reads the
        // front of an empty list.
        EXPECT_FALSE(Utils::IsPointerOverUIElement(hits))
            << "cell " << cell << " lies under " << hits.front().object->name();
    }
}

TEST_F(BoardInput, ADropOnItsOwnCellPutsTheUnitBackAndKeepsTheRecord) {
    StartAt(3, {Animal(0, 2), Human(0, 7)});
    const std::string before = team();
    Ally* unit = AllyOn(2);
    Vec2 home = Screen(CellPosition(2));
    Press(home);
    EXPECT_EQ(Ally::current.get(), unit);
    // Out to cell 3 and back, so the release ends a real drag and not a mere tap.
    Glide(home, Screen(CellPosition(3)));
    Glide(Screen(CellPosition(3)), home);
    Release(home);
    EXPECT_EQ(team(), before);
    EXPECT_TRUE(StandsOn(*unit, 2));
    EXPECT_EQ(Ally::current.get(), nullptr);
    auto sounds = TakeSounds();
    ASSERT_FALSE(sounds.empty());
    // Only the first and last sounds are fixed: the click of the pick-up and the quieter drop.
    // Others may come between them.
    EXPECT_EQ(sounds.front(), std::make_pair(std::string("click"), 0.7f));
    EXPECT_EQ(sounds.back(), std::make_pair(std::string("drop"), 0.3f));
    EXPECT_TRUE(LitCells().empty());
}

struct DropCase {
    const char* name;
    team_position dragged;  // starts on cell 5
    team_position target;   // stands on cell 2
    bool merges;
};

class DropOnAUnit : public BoardInput, public ::testing::WithParamInterface<DropCase> {};

// A merge needs the same kind, the same tier and a tier above it to grow into. Otherwise the
// dragged unit returns to cell 5 and the saved team stays as it was.
TEST_P(DropOnAUnit, MergesOnlyEqualUnitsBelowTheTopTier) {
    const DropCase& c = GetParam();
    StartAt(3, {c.target, c.dragged});
    const std::string before = team();
    Drag(5, 2);
    // The release has already stepped one frame. Units join the level's list a frame after they
    // are made, so the merged one needs another before it is counted.
    host().StepFrames(1);
    if (c.merges) {
        // The result keeps the kind and cell of the target and goes up one tier: Animal(1, 5)
        // dropped on Animal(1, 2) gives Animal(2, 2).
        const team_position merged{
            c.target.type, static_cast<evolution>(static_cast<int>(c.target.evolution) + 1), 2};
        EXPECT_EQ(team(), TeamOf({merged}));
        ASSERT_EQ(level().allies.size(), 1u);
        ASSERT_NE(AllyOn(2), nullptr);
        EXPECT_EQ(AllyOn(2)->evolution, merged.evolution);
        EXPECT_TRUE(Played(TakeSounds(), "merge", 0.7f));
    } else {
        EXPECT_EQ(team(), before);
        ASSERT_EQ(level().allies.size(), 2u);
        EXPECT_TRUE(StandsOn(*AllyOn(5), 5));
        EXPECT_TRUE(StandsOn(*AllyOn(2), 2));
        auto sounds = TakeSounds();
        EXPECT_TRUE(Played(sounds, "drop", 0.3f));
        EXPECT_FALSE(Played(sounds, "merge", 0.7f));
    }
    EXPECT_EQ(Ally::current.get(), nullptr);
}

// Tier values count from 0 and the case names from 1, so Animal(1, 5) is E2 on cell 5 and value 10
// is E11, the top tier. The refused cases differ in kind, differ in tier, or are already at the
// top.
INSTANTIATE_TEST_SUITE_P(
    Board, DropOnAUnit,
    ::testing::Values(DropCase{"AnimalE2OnAnimalE2", Animal(1, 5), Animal(1, 2), true},
                      DropCase{"HumanE4OnHumanE4", Human(3, 5), Human(3, 2), true},
                      DropCase{"AnimalE2OnHumanE2", Animal(1, 5), Human(1, 2), false},
                      DropCase{"AnimalE2OnAnimalE3", Animal(1, 5), Animal(2, 2), false},
                      DropCase{"AnimalE11OnAnimalE11", Animal(10, 5), Animal(10, 2), false},
                      DropCase{"HumanE11OnHumanE11", Human(10, 5), Human(10, 2), false}),
    [](const auto& info) { return std::string(info.param.name); });

// A level_unlock of 0 is the first level. The dragged unit starts on cell 2, and third_unit adds
// one more on cell 9, which lifts the first level's limit.
struct MoveCase {
    const char* name;
    int level_unlock;
    bool third_unit;
    int to;
    bool moves;
};

class MoveToAFreeCell : public BoardInput, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MoveToAFreeCell, OnTheFirstLevelTwoUnitsMayOnlyGoToCellTwelve) {
    const MoveCase& c = GetParam();
    if (c.third_unit)
        StartAt(c.level_unlock, {Animal(0, 2), Human(0, 7), Human(1, 9)});
    else
        StartAt(c.level_unlock, {Animal(0, 2), Human(0, 7)});
    // Taken before the drag, because after a move AllyOn(2) would find nothing.
    Ally* unit = AllyOn(2);
    const std::string before = team();
    Drag(2, c.to);
    if (c.moves) {
        EXPECT_TRUE(StandsOn(*unit, c.to));
        std::string expected = before;
        // The 13 characters replaced are "index_pos":2 with its quotes. The other units stand on 7
        // and 9, so the search can only hit the dragged one. Everything else in the text, the
        // order of units included, must stay the same.
        expected.replace(expected.find("\"index_pos\":2"), 13,
                         "\"index_pos\":" + std::to_string(c.to));
        EXPECT_EQ(team(), expected);
    } else {
        EXPECT_TRUE(StandsOn(*unit, 2));
        EXPECT_EQ(team(), before);
    }
    // The drop sounds whether the unit moves or goes back.
    EXPECT_TRUE(Played(TakeSounds(), "drop", 0.3f));
}

INSTANTIATE_TEST_SUITE_P(Board, MoveToAFreeCell,
                         ::testing::Values(MoveCase{"FirstLevelCell5GoesBack", 0, false, 5, false},
                                           MoveCase{"FirstLevelCell12Moves", 0, false, 12, true},
                                           MoveCase{"FirstLevelThreeUnitsMove", 0, true, 5, true},
                                           MoveCase{"LaterLevelMoves", 1, false, 5, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoardInput, AReleaseOverNoCellSendsTheUnitBack) {
    StartAt(3, {Animal(0, 2), Human(0, 7)});
    const std::string before = team();
    Ally* unit = AllyOn(2);
    // The release point is 30 units to the side, so there is no cell to drop on and the unit goes
    // home just as after a refused drop.
    DragTo(2, OffBoard());
    EXPECT_TRUE(StandsOn(*unit, 2));
    EXPECT_EQ(team(), before);
    EXPECT_EQ(Ally::current.get(), nullptr);
    EXPECT_TRUE(Played(TakeSounds(), "drop", 0.3f));
    EXPECT_TRUE(LitCells().empty());
}

TEST_F(BoardInput, HoldingOverTheBoardWithNoUnitLightsTheCellUnderTheFinger) {
    StartAt(3, {Animal(0, 2)});
    // Cell 0 is empty and the only unit stands on cell 2, so this press picks nothing.
    Press(Screen(CellPosition(0)));
    EXPECT_EQ(Ally::current.get(), nullptr);
    EXPECT_EQ(LitCells(), std::vector<int>{0});
    EXPECT_EQ(GridSelection::current_grid.get(), &Cell(0));
    Glide(Screen(CellPosition(0)), Screen(CellPosition(6)));
    // The whole list is compared, so a cell crossed on the way that stayed lit would fail here.
    EXPECT_EQ(LitCells(), std::vector<int>{6});
    EXPECT_EQ(GridSelection::current_grid.get(), &Cell(6));
    // Off the board the light goes out while the finger is still down.
    Glide(Screen(CellPosition(6)), Screen(OffBoard()));
    EXPECT_TRUE(LitCells().empty());
    EXPECT_EQ(GridSelection::current_grid.get(), nullptr);
    // Back onto the board first, so that it is the release that puts the light out and not leaving
    // the cells.
    Glide(Screen(OffBoard()), Screen(CellPosition(1)));
    Release(Screen(CellPosition(1)));
    EXPECT_TRUE(LitCells().empty());
    EXPECT_EQ(GridSelection::current_grid.get(), nullptr);
    EXPECT_EQ(team(), TeamOf({Animal(0, 2)}));
    EXPECT_TRUE(TakeSounds().empty());
}

TEST_F(BoardInput, AReleaseOverTheInterfaceLeavesTheUnitHeldUntilTheNextTouch) {
    StartAt(3, {Animal(0, 2), Human(0, 7)});
    const std::string before = team();
    Ally* dragged = AllyOn(2);
    Ally* other = AllyOn(7);
    Vec2 panel = PanelOver(Screen(CellPosition(14)));
    Vec2 start = Screen(CellPosition(2));
    Press(start);
    Glide(start, Screen(CellPosition(3)));
    const Vec3 dropped_at = dragged->transform().position();
    // One jump instead of a glide: in-between frames over the open board would carry the unit
    // further and spoil the recorded position.
    host().input().PointerMove(panel);
    host().StepFrames(1);
    Release(panel);
    // Extra frames show that the unit stays held, and is not merely late in going back.
    host().StepFrames(3);
    EXPECT_EQ(Ally::current.get(), dragged);
    EXPECT_EQ(dragged->transform().position(), dropped_at);
    // Makes sure the unit was left well away from its cell. Otherwise its return to cell 2 below
    // would prove nothing.
    EXPECT_GT(Distance(dropped_at, CellPosition(2)), 1.0f);
    EXPECT_EQ(team(), before);
    EXPECT_FALSE(Played(TakeSounds(), "drop", 0.3f));

    // The next touch on a unit puts the held one back on its cell and takes its place.
    Press(Screen(CellPosition(7)));
    EXPECT_TRUE(StandsOn(*dragged, 2));
    EXPECT_EQ(Ally::current.get(), other);
    Release(Screen(CellPosition(7)));
    EXPECT_EQ(team(), before);
    EXPECT_EQ(Ally::current.get(), nullptr);
}

TEST_F(BoardInput, ATouchOverTheInterfacePicksNothing) {
    StartAt(3, {Animal(0, 2)});
    Vec2 on_unit = PanelOver(Screen(CellPosition(2)));
    Press(on_unit);
    EXPECT_EQ(Ally::current.get(), nullptr);
    EXPECT_TRUE(LitCells().empty());
    // Leaves the panel with the pointer still down: a press begun on the interface must not pick a
    // unit later in the same gesture.
    Glide(on_unit, Screen(CellPosition(4)));
    Release(Screen(CellPosition(4)));
    EXPECT_TRUE(StandsOn(*AllyOn(2), 2));
    EXPECT_EQ(team(), TeamOf({Animal(0, 2)}));
    EXPECT_TRUE(TakeSounds().empty());
}

TEST_F(BoardInput, AUnitInTheBattleCannotBePickedOrDragged) {
    // Humans: they stand where they are in the battle, so only a drag could move them.
    StartAt(3, {Human(0, 2), Human(0, 7)});
    Ally* held = AllyOn(2);
    Vec2 panel = PanelOver(Screen(CellPosition(14)));
    // Left held by a release over the interface, then the battle begins.
    Press(Screen(CellPosition(2)));
    Glide(Screen(CellPosition(2)), panel);
    Release(panel);
    for (const Ref<Ally>& ally : level().allies) ally->StartAttack();
    // The baseline is taken after the attack has started, and the sounds of the first gesture are
    // dropped, so what follows is measured from the battle alone.
    const std::string before = team();
    const Vec3 held_at = held->transform().position();
    TakeSounds();
    // Tests two things at once: the unit on cell 7 must not be picked, and the one still held must
    // not follow the pointer.
    Press(Screen(CellPosition(7)));
    Glide(Screen(CellPosition(7)), Screen(CellPosition(9)));
    Release(Screen(CellPosition(9)));
    EXPECT_EQ(Ally::current.get(), nullptr);
    EXPECT_EQ(held->transform().position(), held_at);
    EXPECT_TRUE(StandsOn(*AllyOn(7), 7));
    EXPECT_EQ(team(), before);
    EXPECT_TRUE(TakeSounds().empty());
}

TEST_F(BoardInput, ATapOnTheGiftAfterALostLevelOpensTheGiftScreen) {
    // The flag is static and must be false while the scene boots, so that it starts as after a
    // loss. It is set back to true straight after, since it would outlive this test.
    WinPopup::isWin = false;
    StartAt(7, {Animal(0, 2)});
    WinPopup::isWin = true;
    SceneObject* gift = level().grid->reward.get();
    ASSERT_NE(gift, nullptr);
    ASSERT_TRUE(gift->active_in_hierarchy());
    SceneObject& screen = world().CreateObject("GiftPopup");
    Popup& popup = screen.AddComponent<Popup>();
    // Hidden first, so that being visible at the end can only come from the tap.
    popup.Hide();
    level().levelobj->gift_popup = popup;

    Press(Screen(gift->transform().position()));
    Release(Screen(gift->transform().position()));
    EXPECT_TRUE(popup.visible());
    EXPECT_EQ(Ally::current.get(), nullptr) << "the tap picked no unit";
}

}  // namespace
}  // namespace mf::test
