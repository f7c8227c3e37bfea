/*
 * Checks what the game scene builds from a stored profile: captions, units, map, progress strip,
 * shop state and the saved team text. A test writes its keys into store_ and its team through
 * SaveTeam before Start(), since the level is built from them during the start; values set later
 * would miss it. It then compares the live objects reached through level() with the stored record
 * read back by team() and profile(). The parameterized suites run one such check over boundary
 * level indices and over malformed team texts.
 */
#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "board/level.h"
#include "headless_game.h"
#include "platform/image.h"
#include "platform/rect_transform.h"
#include "platform/text.h"

namespace mf::test {
namespace {

using LevelLoading = HeadlessGame;

// With nothing stored, the level itself supplies one unit and records it at once. The stored
// numbers are zero-based: type 0 is the animal kind and evolution 0 is e1. The free unit raises
// the animal spawn count to 1, and the price formula relies on that count.
TEST_F(LevelLoading, AFreshProfileStartsTheFirstLevelWithOneFreeAnimalOnCellTwo) {
    Start();
    Text* caption = level().txt_level.get();
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text, "LEVEL 1/50");
    EXPECT_EQ(caption->object().child(0).GetComponent<Text>()->text, "LEVEL 1/50");

    ASSERT_EQ(level().allies.size(), 1u);
    const Ally& starter = *level().allies[0];
    EXPECT_EQ(starter.animalType, animal_type::animal);
    EXPECT_EQ(starter.evolution, evolution::e1);
    EXPECT_EQ(CellOf(starter), 2);
    EXPECT_EQ(team(), R"({"positions":[{"type":0,"evolution":0,"index_pos":2}]})");
    EXPECT_EQ(profile().animal_spawn_count(), 1);
    EXPECT_EQ(profile().human_spawn_count(), 0);

    SceneObject& panel = *level().start_ui;
    ASSERT_GT(panel.child_count(), 1u);
    // Only the first child of the start panel may be active for a new player, so the outcome
    // depends on the order of the children. The ASSERT_GT above keeps the loop from passing on a
    // panel with a single child.
    for (std::size_t i = 0; i < panel.child_count(); ++i)
        EXPECT_EQ(panel.child(i).active_self(), i == 0) << panel.child(i).name();
    EXPECT_EQ(level().winstatus, winstatus::none);
    EXPECT_EQ(level().coin, 0);
}

// level_unlock is a zero-based index, so 9 selects levels[9], whose caption would count it as
// level 10. Enemy i must stand on slot i: the list order of the authored enemies decides their
// positions.
TEST_F(LevelLoading, EnemiesTakeTheSlotsInOrderWithTheirStats) {
    store_.SetInt("level_unlock", 9);
    Start();
    const mf::level& authored = ShippedContent().game.level_data.levels[9];
    // Asserted rather than expected, because the loop below indexes the live enemies by the
    // authored count.
    ASSERT_EQ(level().enemies.size(), authored.enemies.size());
    Level& scenery = *level().levelobj;
    for (std::size_t i = 0; i < authored.enemies.size(); ++i) {
        const Enemy& enemy = *level().enemies[i];
        EXPECT_EQ(enemy.animalType, authored.enemies[i].animal_type);
        EXPECT_EQ(enemy.evolution, authored.enemies[i].evolution);
        EXPECT_EQ(enemy.transform().position(), scenery.slots[i]->transform().position());
        EXPECT_EQ(enemy.hp,
                  ShippedContent().game.stats.getData(enemy.animalType, enemy.evolution)->hp);
    }
}

// One row describes the strip for a zero-based level index. checks_shown needs an entry for each
// shown dot, since the test indexes it by dot number and stops reading it once dots_shown is
// reached.
struct StripCase {
    int level_index;
    float offset;
    int dots_shown;
    std::vector<bool> checks_shown;  // of the shown dots
    int current_dot;                 // -1: none
    int pre_icon, next_icon;
    bool map_progress, map_children;
};

class ProgressStrip : public HeadlessGame, public ::testing::WithParamInterface<StripCase> {};

TEST_P(ProgressStrip, ShowsTheEnemyStepsAroundTheLevel) {
    const StripCase c = GetParam();
    store_.SetInt("level_unlock", c.level_index);
    Start();
    // The two neighbours sit symmetrically about the centre, so a single offset describes both: 89
    // expects x = -89 for the previous one and x = 89 for the next.
    EXPECT_FLOAT_EQ(level().rect_pre_enemy->anchored_position.x, -c.offset);
    EXPECT_FLOAT_EQ(level().rect_next_enemy->anchored_position.x, c.offset);
    EXPECT_TRUE(level().pre_enemies[static_cast<std::size_t>(c.pre_icon)]->active_self());
    EXPECT_TRUE(level().next_enemies[static_cast<std::size_t>(c.next_icon)]->active_self());
    // The colour is the only mark of the current step that the test can read. The comparison is
    // exact, so the components must be built by the same division by 255 as in the game.
    const Color current{110 / 255.0f, 150 / 255.0f, 110 / 255.0f, 1};
    for (std::size_t j = 0; j < level().level_checks.size(); ++j) {
        SceneObject& dot = *level().level_checks[j];
        const bool shown = static_cast<int>(j) < c.dots_shown;
        EXPECT_EQ(dot.active_self(), shown) << "dot " << j;
        // Hidden dots are checked for being inactive and nothing more; their check marks and
        // colours are left unconstrained.
        if (!shown) continue;
        EXPECT_EQ(dot.child(0).active_self(), c.checks_shown[j]) << "check " << j;
        // The colour is compared even when the check mark is hidden. At index 2 dots 2 and 3 have
        // hidden checks, and they still must not carry the current colour, which belongs to dot 1
        // alone.
        const bool is_current = dot.child(0).GetComponent<Image>()->color == current;
        EXPECT_EQ(is_current, static_cast<int>(j) == c.current_dot) << "check " << j;
    }
    EXPECT_EQ(level().new_map_progress->active_self(), c.map_progress);
    // active_self is an object's own flag, not the combined state with its parent. That is why
    // index 0 can expect active children under an inactive new_map_progress. Child 0 is left out
    // of the check.
    for (std::size_t i = 1; i < level().new_map_progress->child_count(); ++i)
        EXPECT_EQ(level().new_map_progress->child(i).active_self(), c.map_children);
}

// Index 0 has a single dot and index 2 has four, with the wider offset. Indices 22 and 30 expect
// the same result: no dots, icon 10 on both sides and the children of the map progress switched
// off. With no dots shown, the -1 for the current dot is never compared.
INSTANTIATE_TEST_SUITE_P(
    LevelIndices, ProgressStrip,
    ::testing::Values(StripCase{0, 50.5f, 1, {true}, 0, 0, 1, false, true},
                      StripCase{2, 89.0f, 4, {true, true, false, false}, 1, 1, 2, true, true},
                      StripCase{22, 50.5f, 0, {}, -1, 10, 10, true, false},
                      StripCase{30, 50.5f, 0, {}, -1, 10, 10, true, false}));

struct MapCase {
    int level_index;
    const char* map;
};

class MapScenery : public HeadlessGame, public ::testing::WithParamInterface<MapCase> {};

// The expected map is the level index divided by three, held at 10. Index 2 still gives map_0 and
// 3 gives map_1, while 33 would give 11 and 49 would give 16, and both stay at map_10.
TEST_P(MapScenery, EveryMapServesThreeLevelsUpToTheLast) {
    store_.SetInt("level_unlock", GetParam().level_index);
    Start();
    SceneObject& parent = *level().levelobj->map_parent;
    // Exactly one map may hang under the parent; a second one left there would go unnoticed by the
    // name check on child 0.
    ASSERT_EQ(parent.child_count(), 1u);
    EXPECT_EQ(parent.child(0).name(), GetParam().map);
}

INSTANTIATE_TEST_SUITE_P(LevelIndices, MapScenery,
                         ::testing::Values(MapCase{0, "map_0"}, MapCase{2, "map_0"},
                                           MapCase{3, "map_1"}, MapCase{33, "map_10"},
                                           MapCase{49, "map_10"}));

// The tier in the price comes from the profile's counter, not from the units on the board. The
// team holds an e3 animal, yet the tier part stays 2, and nine spawns add 81 · 16, giving 1298.
// Restoring units must not count as spawning, so both spawn counts stay as they were stored.
TEST_F(LevelLoading, ASavedTeamComesBackCellByCellWithoutNewEntries) {
    const std::string saved = TeamOf({Animal(2, 4), Human(1, 7), Animal(0, 0)});
    SaveTeam(saved);
    store_.SetInt("animal_spawn_count", 9);
    store_.SetInt("coin", 50);
    store_.SetInt("level_unlock", 2);  // past the first lessons, which set coins of their own
    Start();
    ASSERT_EQ(level().allies.size(), 3u);
    EXPECT_EQ(AllyOn(4)->evolution, evolution::e3);
    EXPECT_EQ(AllyOn(7)->animalType, animal_type::human);
    EXPECT_EQ(AllyOn(7)->evolution, evolution::e2);
    EXPECT_EQ(AllyOn(0)->evolution, evolution::e1);
    EXPECT_EQ(team(), saved);
    EXPECT_EQ(profile().animal_spawn_count(), 9);
    EXPECT_EQ(profile().human_spawn_count(), 0);
    // Not a new player: the shop is priced and the whole panel stays.
    EXPECT_EQ(level().price_animal, 2 + 81 * 16);
    const SceneObject* shop = level().start_ui->Find("shop");
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(shop->active_self());
}

// The stored text is the reference: it must be unchanged after the reload, and the unit on each
// recorded cell must match its entry in type and evolution. The single frame after BuyBow lets the
// bought unit join before the scene is replaced.
TEST_F(LevelLoading, TheBoardSurvivesASceneReload) {
    SaveTeam(TeamOf({Animal(0, 2)}));
    store_.SetInt("animal_spawn_count", 1);
    store_.SetInt("coin", 100);
    Start();
    level().BuyBow();
    host().StepFrames(1);
    const std::string before = team();
    world().LoadScene(kGameSceneIndex);
    host().StepFrames(kSettleFrames + 1);
    EXPECT_EQ(team(), before);
    ASSERT_EQ(level().allies.size(), 2u);
    current_team saved = TeamText::Parse(before).team;
    for (const team_position& entry : saved.positions) {
        Ally* unit = AllyOn(entry.index_pos);
        ASSERT_NE(unit, nullptr) << "cell " << entry.index_pos;
        EXPECT_EQ(unit->animalType, entry.type);
        EXPECT_EQ(unit->evolution, entry.evolution);
    }
}

// Odd cells get humans and even cells get animals, with mixed evolutions, to fill all fifteen
// cells. Ample coins and a late level index leave the full board as the reason for hiding the
// buttons, both the affordable and the unaffordable variants.
TEST_F(LevelLoading, AFullSavedBoardLeavesTheShopShut) {
    current_team full;
    for (int cell = 0; cell < kBoardCellCount; ++cell)
        full.positions.push_back(cell % 2 ? Human(cell % 5, cell) : Animal(cell % 7, cell));
    SaveTeam(TeamText::Serialize(full));
    store_.SetInt("coin", 100000);
    store_.SetInt("level_unlock", 8);
    Start();
    EXPECT_EQ(level().allies.size(), 15u);
    EXPECT_TRUE(level().FreeCells().empty());
    for (const char* button :
         {"buy_animal", "notbuy_animal", "buy_human", "notbuy_human", "buy_animal2", "buy_human2"})
        EXPECT_FALSE(Shown(button)) << button;
    EXPECT_TRUE(Shown("txt_all_positio_filled"));
}

// Whatever the store holds, the level starts with at most one unit per cell and a saved
// team that matches the board.
class DamagedTeam : public HeadlessGame, public ::testing::WithParamInterface<const char*> {};

// Start() must repair the record as well as the board. The text stored afterwards has to parse as
// Exact and hold one entry per living unit, while the original text stays available under the
// backup key, character for character.
TEST_P(DamagedTeam, NeverBreaksTheLevelStart) {
    SaveTeam(GetParam());
    store_.SetInt("coin", 10);
    Start();
    std::set<int> cells;
    for (const Ref<Ally>& ally : level().allies) {
        ASSERT_TRUE(ally);
        const int cell = CellOf(*ally);
        EXPECT_GE(cell, 0);
        EXPECT_TRUE(cells.insert(cell).second) << "two units on cell " << cell;
    }
    TeamText::Parsed stored = TeamText::Parse(team());
    EXPECT_EQ(stored.outcome, TeamText::Outcome::Exact) << team();
    EXPECT_EQ(stored.team.positions.size(), level().allies.size());
    // Nothing usable saved is a fresh board, starter unit included; the text is kept.
    EXPECT_FALSE(level().allies.empty());
    EXPECT_EQ(store_.GetString(PlayerProfile::kTeamBackupKey, ""), GetParam());
}

// The rows cover text that is not JSON, a missing or mistyped list, an evolution and a type
// outside their ranges, cells 99 and -1 around a board of 0 to 14, two entries claiming cell 3,
// and an entry without a cell. The two raw strings for cell 3 are adjacent literals, which the
// language joins into one text.
INSTANTIATE_TEST_SUITE_P(
    SavedTexts, DamagedTeam,
    ::testing::Values("garbage", "{}", R"({"positions":7})",
                      R"({"positions":[{"type":0,"evolution":42,"index_pos":2}]})",
                      R"({"positions":[{"type":7,"evolution":0,"index_pos":2}]})",
                      R"({"positions":[{"type":0,"evolution":0,"index_pos":99}]})",
                      R"({"positions":[{"type":0,"evolution":0,"index_pos":-1}]})",
                      R"({"positions":[{"type":0,"evolution":0,"index_pos":3},)"
                      R"({"type":1,"evolution":2,"index_pos":3}]})",
                      R"({"positions":[{"type":0,"evolution":0}]})"));

// The index has to be limited before it is used to look up a level or to form the caption. The
// last index is 49, shown as 50; adding one to the largest int32_t first would overflow.
TEST_F(LevelLoading, AStoredLevelBeyondTheTableReplaysTheLastLevel) {
    for (int32_t stored : {5000, std::numeric_limits<int32_t>::max()}) {
        SCOPED_TRACE(stored);
        store_.SetInt("level_unlock", stored);
        // The team and coins are written again on each pass so that the second start does not
        // depend on what the first one left in the store.
        SaveTeam(TeamOf({Animal(0, 2), Human(0, 3)}));
        store_.SetInt("coin", 100);
        Start();
        EXPECT_EQ(level().txt_level->text, "LEVEL 50/50");
        EXPECT_EQ(level().enemies.size(),
                  ShippedContent().game.level_data.levels.back().enemies.size());
        EXPECT_TRUE(Shown("buy_animal"));  // past the first levels, the shop is open
    }
}

}  // namespace
}  // namespace mf::test
