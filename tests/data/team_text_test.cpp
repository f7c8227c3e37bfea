/*
 * Pins down the JSON text of a saved team and what parsing does with text that is not quite right.
 * Serialize writes one compact form; Parse gives back a team, an outcome and a count of dropped
 * entries. The outcome is Exact for text in the written form, Repaired when something had to be
 * dropped or normalised, and Unreadable when no list of positions can be found. The bad-input
 * cases serialize the parsed team again, so one string comparison checks both which entries
 * survived and their order.
 */
#include "data/team_text.h"

#include <gtest/gtest.h>

namespace mf {
namespace {

team_position At(animal_type type, evolution tier, int32_t cell) {
    return team_position{.type = type, .evolution = tier, .index_pos = cell};
}

TEST(TeamText, WritesCompactJsonWithMembersInOrder) {
    current_team team{
        {At(animal_type::animal, evolution::e1, 2), At(animal_type::human, evolution::e1, 1)}};
    EXPECT_EQ(TeamText::Serialize(team), R"({"positions":[{"type":0,"evolution":0,"index_pos":2},)"
                                         R"({"type":1,"evolution":0,"index_pos":1}]})");
    // The enums are written by value, counting from zero, so e4 becomes 3.
    EXPECT_EQ(TeamText::Serialize(current_team{{At(animal_type::animal, evolution::e4, 12)}}),
              R"({"positions":[{"type":0,"evolution":3,"index_pos":12}]})");
    EXPECT_EQ(TeamText::Serialize(current_team{}), R"({"positions":[]})");
}

TEST(TeamText, ParsingTheWrittenTextGivesBackTheSameEntriesInOrder) {
    current_team team;
    // Cells run from 14 down to 0, which fills the board in descending order. A parser that sorted
    // by cell would return the same entries and still fail the comparison.
    for (int32_t cell = 14; cell >= 0; --cell) {
        team.positions.push_back(At(static_cast<animal_type>(cell % 2),
                                    static_cast<evolution>(cell % kEvolutionCount), cell));
    }
    TeamText::Parsed parsed = TeamText::Parse(TeamText::Serialize(team));
    EXPECT_EQ(parsed.outcome, TeamText::Outcome::Exact);
    EXPECT_EQ(parsed.team, team);
    // An empty list is valid text in the written form, so it is Exact and not a sign of damage.
    EXPECT_EQ(TeamText::Parse(R"({"positions":[]})").outcome, TeamText::Outcome::Exact);
}

TEST(TeamText, BadEntriesAreDroppedAndTheRestKeptInOrder) {
    struct Case {
        const char* text;
        TeamText::Outcome outcome;
        const char* kept;  // the text written back for what survives
    };
    // Cells 0 to 14 are accepted, so 15 and -1 are dropped. When two entries claim cell 4 the
    // first one stays. Evolution 10 passes where 11 does not, and a wrong JSON type, a fraction or
    // a missing member costs just that entry. Extra spaces alone make the outcome Repaired,
    // although no entry is lost.
    const Case cases[] = {
        {R"({"positions":[{"type":0,"evolution":0,"index_pos":15},{"type":1,"evolution":2,"index_pos":3}]})",
         TeamText::Outcome::Repaired, R"({"positions":[{"type":1,"evolution":2,"index_pos":3}]})"},
        {R"({"positions":[{"type":0,"evolution":0,"index_pos":-1}]})", TeamText::Outcome::Repaired,
         R"({"positions":[]})"},
        {R"({"positions":[{"type":0,"evolution":1,"index_pos":4},{"type":1,"evolution":0,"index_pos":4}]})",
         TeamText::Outcome::Repaired, R"({"positions":[{"type":0,"evolution":1,"index_pos":4}]})"},
        {R"({"positions":[{"type":2,"evolution":0,"index_pos":0},{"type":0,"evolution":11,"index_pos":1},{"type":0,"evolution":10,"index_pos":2}]})",
         TeamText::Outcome::Repaired, R"({"positions":[{"type":0,"evolution":10,"index_pos":2}]})"},
        {R"({"positions":[{"type":"0","evolution":0,"index_pos":0},7,{"type":0,"index_pos":1},{"type":1,"evolution":0,"index_pos":5}]})",
         TeamText::Outcome::Repaired, R"({"positions":[{"type":1,"evolution":0,"index_pos":5}]})"},
        {R"({"positions":[{"type":0.5,"evolution":0,"index_pos":0}]})", TeamText::Outcome::Repaired,
         R"({"positions":[]})"},
        {R"( {"positions": [ {"type":0,"evolution":0,"index_pos":2} ] } )",
         TeamText::Outcome::Repaired, R"({"positions":[{"type":0,"evolution":0,"index_pos":2}]})"},
        {R"({"positions":[{"type":0,"evolution)", TeamText::Outcome::Unreadable,
         R"({"positions":[]})"},
        {"not json", TeamText::Outcome::Unreadable, R"({"positions":[]})"},
        {R"({"positions":{}})", TeamText::Outcome::Unreadable, R"({"positions":[]})"},
        {R"([1,2,3])", TeamText::Outcome::Unreadable, R"({"positions":[]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TeamText::Parsed parsed = TeamText::Parse(c.text);
        EXPECT_EQ(parsed.outcome, c.outcome);
        // An unreadable text still yields a usable, empty team, so callers must look at the
        // outcome to tell it from a saved empty one.
        EXPECT_EQ(TeamText::Serialize(parsed.team), c.kept);
    }
}

TEST(TeamText, SixteenEntriesCannotAllFitOnTheBoard) {
    std::string text = R"({"positions":[)";
    for (int i = 0; i < 16; ++i) {
        if (i > 0) text += ',';
        // The cell is i % 15, so entry 15 wraps round to cell 0, already taken by entry 0. It is
        // the one entry dropped, leaving 15 of the 16.
        text += R"({"type":0,"evolution":0,"index_pos":)" + std::to_string(i % 15) + "}";
    }
    text += "]}";
    TeamText::Parsed parsed = TeamText::Parse(text);
    EXPECT_EQ(parsed.outcome, TeamText::Outcome::Repaired);
    EXPECT_EQ(parsed.team.positions.size(), 15u);
    EXPECT_EQ(parsed.dropped_entries, 1);
}

}  // namespace
}  // namespace mf
