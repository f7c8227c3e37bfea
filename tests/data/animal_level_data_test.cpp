/*
 * Checks the stat lookup by kind and tier on a table whose damage and hp values all differ, so a
 * wrong list, row or field shows up as a wrong number. One test reads rows from both lists, the
 * other asks for tiers without a row and expects an empty result.
 */
#include "data/animal_level_data.h"

#include <gtest/gtest.h>

namespace mf {
namespace {

AnimalLevelData TableWithDistinctRows() {
    AnimalLevelData table;
    for (int32_t i = 0; i < kEvolutionCount; ++i) {
        table.animal_levels.push_back(dic_item{.damage = 100 + i, .hp = 1000 + i});
        table.human_levels.push_back(dic_item{.damage = 200 + i, .hp = 2000 + i});
    }
    return table;
}

TEST(StatLookup, ReadsTheRowOfTheKindAndTierHitPointsFirst) {
    const AnimalLevelData table = TableWithDistinctRows();
    struct Case {
        int32_t kind;
        evolution tier;
        int32_t hp;
        int32_t damage;
    };
    const Case cases[] = {
        {1, evolution::e1, 2000, 200},  {0, evolution::e11, 1010, 110},
        {0, evolution::e5, 1004, 104},  {1, evolution::e11, 2010, 210},
        {2, evolution::e3, 1002, 102},  // any kind but human reads the animal list
        {-1, evolution::e1, 1000, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " tier " << int(c.tier));
        auto stats = table.getData(static_cast<animal_type>(c.kind), c.tier);
        ASSERT_TRUE(stats.has_value());
        EXPECT_EQ(stats->hp, c.hp);
        EXPECT_EQ(stats->damage, c.damage);
        // The rows set neither of these two fields, so the lookup has to give these values without
        // them.
        EXPECT_EQ(stats->attack_dur, 1.0f);
        EXPECT_EQ(stats->move_speed, 4.0f);
    }
}

TEST(StatLookup, ATierBeyondTheTableGivesNothing) {
    AnimalLevelData table = TableWithDistinctRows();
    // Humans keep e1 to e3, so e4 at index 3 is just past their list while the animal list still
    // has it.
    table.human_levels.resize(3);
    EXPECT_FALSE(table.getData(animal_type::human, evolution::e4).has_value());
    EXPECT_FALSE(table.getData(animal_type::animal, static_cast<evolution>(11)).has_value());
    EXPECT_FALSE(table.getData(animal_type::animal, static_cast<evolution>(-1)).has_value());
}

}  // namespace
}  // namespace mf
