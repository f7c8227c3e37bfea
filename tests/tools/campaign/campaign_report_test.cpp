// The campaign report as designers and tools read it: the JSON file and its reader, the
// terminal tables, the chart, the spread of several runs and the progress bar.
#include "tools/campaign/campaign_report.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/campaign/progress_bar.h"
#include "tools/campaign/report_chart.h"
#include "tools/campaign/report_json.h"
#include "tools/campaign/report_table.h"

namespace mf {
namespace {

using Json = nlohmann::ordered_json;

// Text the bot could write into a lacked line: quotes, markup, a line break, a tab, non-ASCII.
const std::string kOddText =
    "tiers: e5 against e7; \"coins\" <340> & 'more' \\ back\nslash\t\xc3\xa9";

// Builds a record from the five figures the tests vary. The rest are fixed fillers, and
// coins_earned follows coins_held, so Level(0, 1, true, 0, 0) has earned 100. Fields not set here,
// such as lacked, videos and passed_over, keep the defaults of LevelRecord.
LevelRecord Level(int32_t level, int32_t tries, bool won, int32_t coins_held,
                  double battle_seconds) {
    LevelRecord r;
    r.level = level;
    r.tries = tries;
    r.won = won;
    r.coins_held = coins_held;
    r.battle_seconds = battle_seconds;
    r.coins_earned = coins_held + 100;
    r.top_animal_tier = 2;
    r.top_human_tier = 1;
    r.enemy_top_tier = 2;
    r.units_bought = 3;
    return r;
}

// Two levels won, the third given up on.
CampaignReport SmallReport() {
    // Many expectations below are worked out from these figures, so a change here moves them too:
    // tries 1 + 2 + 3 = 6, coins earned 1234567 + 800 + 55 = 1235422, units 9 + 4 + 2 = 15, videos
    // 2 + 1 + 0 = 3. The battle times have at most three decimals because the JSON rounds them to
    // that, and the round trip compares them exactly.
    CampaignReport report;
    // The seed is 2^63 + 5, so a writer or reader that passed it through a signed 64-bit integer
    // would bring back a different number.
    report.seed = 9223372036854775813ull;  // past int64: seeds use the whole range
    report.ads = "watch";
    report.retries = 3;
    report.first_level = 0;
    report.levels = {
        {.level = 0,
         .tries = 1,
         .won = true,
         .battle_seconds = 12.26,
         .coins_earned = 1234567,
         .coins_bonus = 1200000,
         .coins_held = 1200300,
         .top_animal_tier = 5,
         .top_human_tier = 3,
         .enemy_top_tier = 6,
         .units_bought = 9,
         .videos = 2,
         .lacked = ""},
        {.level = 1,
         .tries = 2,
         .won = true,
         .battle_seconds = 30.5,
         .coins_earned = 800,
         .coins_held = 40,
         .top_animal_tier = 2,
         .top_human_tier = 0,
         .enemy_top_tier = 2,
         .units_bought = 4,
         .videos = 1,
         .lacked = ""},
        {.level = 2,
         .tries = 3,
         .won = false,
         .battle_seconds = 70.125,
         .longest_battle_seconds = 30.5,
         .coins_earned = 55,
         .coins_held = 7,
         .top_animal_tier = 4,
         .top_human_tier = 1,
         .enemy_top_tier = 7,
         .units_bought = 2,
         .top_price = 3000000000,  // past what a balance holds: the rule's own value
         .lacked = kOddText},
    };
    report.gave_up = true;
    report.frames = 6773;
    report.game_seconds = 112.875;
    report.cpu_seconds = 0.5;
    return report;
}

// Compares field by field, so that a failure names the field and the trace gives the index. A new
// field of LevelRecord is covered by the round trip tests once it has a line here.
void ExpectSameLevels(const std::vector<LevelRecord>& a, const std::vector<LevelRecord>& b) {
    // The sizes must match before the loop indexes b. ASSERT leaves this function alone, not the
    // test that called it, and it needs a function that returns void.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a[i].level, b[i].level);
        EXPECT_EQ(a[i].tries, b[i].tries);
        EXPECT_EQ(a[i].won, b[i].won);
        // Exact equality on doubles is meant: a value with no more than three decimals must come
        // back as the same double.
        EXPECT_EQ(a[i].battle_seconds, b[i].battle_seconds);
        EXPECT_EQ(a[i].coins_earned, b[i].coins_earned);
        EXPECT_EQ(a[i].coins_bonus, b[i].coins_bonus);
        EXPECT_EQ(a[i].coins_held, b[i].coins_held);
        EXPECT_EQ(a[i].top_animal_tier, b[i].top_animal_tier);
        EXPECT_EQ(a[i].top_human_tier, b[i].top_human_tier);
        EXPECT_EQ(a[i].enemy_top_tier, b[i].enemy_top_tier);
        EXPECT_EQ(a[i].units_bought, b[i].units_bought);
        EXPECT_EQ(a[i].longest_battle_seconds, b[i].longest_battle_seconds);
        EXPECT_EQ(a[i].top_price, b[i].top_price);
        EXPECT_EQ(a[i].videos, b[i].videos);
        EXPECT_EQ(a[i].lacked, b[i].lacked);
        EXPECT_EQ(a[i].passed_over, b[i].passed_over);
    }
}

// The small campaign run with --go-on: the second level lost and passed over, the third too.
CampaignReport GoingOnReport() {
    // Starts from the small campaign and changes just the outcome of levels 1 and 2, so coins,
    // units and battle times stay as they were. Level 0 remains the single win, which is where the
    // expected "won 1 of 3" comes from.
    CampaignReport report = SmallReport();
    report.go_on = true;
    // The small report has gave_up set. Here the campaign went past its losses, so the flag is
    // cleared and the table must print no "gave up" line.
    report.gave_up = false;
    report.levels[1].won = false;
    report.levels[1].tries = 3;
    report.levels[1].lacked = "tiers: best e2 against e3";
    report.levels[1].passed_over = true;
    report.levels[2].passed_over = true;
    return report;
}

// A round trip through text: ReportJson writes, ParseReport fills an empty report, and the two are
// compared. The seed past int64 and the odd text in the last level are the values most likely to
// be damaged on the way.
TEST(CampaignReportJson, ReadsBackWhatItWrote) {
    const CampaignReport written = SmallReport();
    CampaignReport read;
    std::string error;
    ASSERT_TRUE(ParseReport(ReportJson(written), read, error)) << error;
    EXPECT_EQ(read.seed, written.seed);
    EXPECT_EQ(read.ads, written.ads);
    EXPECT_EQ(read.retries, written.retries);
    EXPECT_EQ(read.first_level, written.first_level);
    EXPECT_EQ(read.gave_up, written.gave_up);
    EXPECT_EQ(read.frames, written.frames);
    EXPECT_EQ(read.game_seconds, written.game_seconds);
    EXPECT_EQ(read.cpu_seconds, written.cpu_seconds);
    ExpectSameLevels(read.levels, written.levels);
}

TEST(CampaignReportJson, AReportWrittenBeforeTheLongestBattleAndPriceStillReads) {
    // The older form is made by writing a current report and erasing keys, so the rest of the
    // document stays valid and the two missing keys are the sole difference.
    Json json = Json::parse(ReportJson(SmallReport()));
    for (Json& level : json["levels"]) {
        level.erase("longest_battle_seconds");
        level.erase("top_price");
    }
    CampaignReport read;
    std::string error;
    ASSERT_TRUE(ParseReport(json.dump(), read, error)) << error;
    // Level 2 was written with 3000000000 and 30.5, so the zeros show that a missing key gives the
    // default.
    EXPECT_EQ(read.levels[2].top_price, 0);
    EXPECT_EQ(read.levels[2].longest_battle_seconds, 0);
    // Optional means the key may be absent, not that its type is free: text in its place is still
    // refused, with the path to the key in the error.
    json["levels"][0]["top_price"] = "dear";
    EXPECT_FALSE(ParseReport(json.dump(), read, error));
    EXPECT_NE(error.find("levels[0].top_price"), std::string::npos) << error;
}

TEST(CampaignReportJson, TheLevelsPassedOverReadBackAndAreListed) {
    const CampaignReport written = GoingOnReport();
    // The top-level list holds level + 1 for the levels whose own flag is set: indexes 1 and 2
    // give 2 and 3. The flag inside a level stays with the zero-based record.
    const Json json = Json::parse(ReportJson(written));
    EXPECT_EQ(json["go_on"], true);
    EXPECT_EQ(json["gave_up"], false);
    // Numbered as players see them, as the table shows them.
    EXPECT_EQ(json["passed_over"], Json::array({2, 3}));
    EXPECT_EQ(json["levels"][1]["passed_over"], true);
    EXPECT_EQ(json["levels"][0]["passed_over"], false);
    // A level passed over does not count as won: of three levels played, just the first was.
    EXPECT_EQ(json["levels_won"], 1);
    CampaignReport read;
    std::string error;
    ASSERT_TRUE(ParseReport(json.dump(), read, error)) << error;
    EXPECT_TRUE(read.go_on);
    EXPECT_FALSE(read.gave_up);
    ExpectSameLevels(read.levels, written.levels);

    // A report written before the bot could go on has none of these keys: nothing passed over.
    Json older = json;
    older.erase("go_on");
    older.erase("passed_over");
    for (Json& level : older["levels"]) level.erase("passed_over");
    // read still holds go_on and two flagged levels from the parse above. The checks that follow
    // therefore also show that a missing key resets the target and does not leave the old value
    // standing.
    ASSERT_TRUE(ParseReport(older.dump(), read, error)) << error;
    EXPECT_FALSE(read.go_on);
    EXPECT_TRUE(read.passed_over().empty());
}

TEST(CampaignReportJson, HoldsTheFiguresAToolReads) {
    CampaignReport report = SmallReport();
    // Five decimals, to show the rounding to three: 12.34567 is written as 12.346. The total
    // becomes 12.34567 + 30.5 + 70.125 = 112.97067, written as 112.971.
    report.levels[0].battle_seconds = 12.34567;
    const Json json = Json::parse(ReportJson(report));
    // 112.875 / 0.5 = 225.75, written with one decimal as 225.8.
    EXPECT_EQ(json["real_time_factor"], 225.8);  // 112.875 game seconds in half a CPU second
    EXPECT_EQ(json["levels_won"], 2);
    // Counts wins that took at most three tries. Level 2 also has three tries but was lost, so the
    // count is 2.
    EXPECT_EQ(json["levels_won_within_3"], 2);
    // The number players see is one more than the record's level: 2 is shown as 3.
    EXPECT_EQ(json["levels"][2]["shown"], 3);
    EXPECT_EQ(json["levels"][2]["lacked"], kOddText);
    EXPECT_EQ(json["levels"][0]["battle_seconds"], 12.346);
    EXPECT_EQ(json["levels"][2]["longest_battle_seconds"], 30.5);
    EXPECT_EQ(json["levels"][2]["top_price"], 3000000000);
    // Objects of ordered_json keep their keys in a sequence, and comparing two of them takes that
    // sequence into account. The order of the keys in totals is therefore checked along with the
    // values.
    EXPECT_EQ(json["totals"], Json::parse(R"({"tries": 6, "battle_seconds": 112.971,
        "coins_earned": 1235422, "units_bought": 15, "videos": 3})"));

    // With no CPU time there is nothing to divide by, and JSON has no infinity, so the factor is
    // written as null.
    report.cpu_seconds = 0;
    EXPECT_TRUE(Json::parse(ReportJson(report))["real_time_factor"].is_null());
}

TEST(CampaignReportJson, BytesThatAreNotTextStillMakeAFileThatReadsBack) {
    CampaignReport report = SmallReport();
    // By default the library throws when it dumps a string that is not UTF-8. ReportJson must
    // still give a document here, since the text of a reason comes from outside the writer.
    report.levels[2].lacked = "coins \xff\xfe short";
    CampaignReport read;
    std::string error;
    ASSERT_TRUE(ParseReport(ReportJson(report), read, error)) << error;
    // Just the text around the two bad bytes is checked, six characters at each end. What stands
    // in their place is left open.
    EXPECT_EQ(read.levels[2].lacked.substr(0, 6), "coins ");
    EXPECT_EQ(read.levels[2].lacked.substr(read.levels[2].lacked.size() - 6), " short");
}

// Each case spoils one key of a valid report. ParseReport must refuse it, quote the path of that
// key in the error, and leave the target as it was.
TEST(CampaignReportJson, ABadReportNamesTheKeyAndLeavesTheTargetAlone) {
    struct Case {
        const char* what;
        std::function<void(Json&)> change;
        std::string named;
    };
    // The named text includes the quotation marks, so "tries" alone would not match
    // "levels[1].tries". 4294967296 is 2^32, which would turn into 0 if it were cut down to 32
    // bits without a range check.
    const Case cases[] = {
        {"missing seed", [](Json& j) { j.erase("seed"); }, "\"seed\""},
        {"negative seed", [](Json& j) { j["seed"] = -1; }, "\"seed\""},
        {"gave_up as text", [](Json& j) { j["gave_up"] = "yes"; }, "\"gave_up\""},
        {"retries past int32", [](Json& j) { j["retries"] = 4294967296; }, "\"retries\""},
        {"frames as a fraction", [](Json& j) { j["frames"] = 1.5; }, "\"frames\""},
        {"seconds as text", [](Json& j) { j["cpu_seconds"] = "0.5"; }, "\"cpu_seconds\""},
        {"factor as text", [](Json& j) { j["real_time_factor"] = "fast"; }, "\"real_time_factor\""},
        {"levels as an object", [](Json& j) { j["levels"] = Json::object(); }, "\"levels\""},
        {"a level as a number", [](Json& j) { j["levels"][1] = 3; }, "\"levels[1]\""},
        {"tries as text", [](Json& j) { j["levels"][1]["tries"] = "2"; }, "\"levels[1].tries\""},
        {"missing lacked", [](Json& j) { j["levels"][2].erase("lacked"); }, "\"levels[2].lacked\""},
        {"won as a number", [](Json& j) { j["levels"][0]["won"] = 1; }, "\"levels[0].won\""},
        {"missing totals", [](Json& j) { j.erase("totals"); }, "\"totals\""},
        {"passed over as text", [](Json& j) { j["levels"][2]["passed_over"] = "yes"; },
         "\"levels[2].passed_over\""},
        {"the list passed over as text", [](Json& j) { j["passed_over"] = "3"; },
         "\"passed_over\""},
        {"a level passed over as text", [](Json& j) { j["passed_over"] = {"3"}; },
         "\"passed_over\""},
        {"go_on as a number", [](Json& j) { j["go_on"] = 1; }, "\"go_on\""},
        {"totals without seconds", [](Json& j) { j["totals"].erase("battle_seconds"); },
         "\"totals.battle_seconds\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh document for each case, so that one change does not carry over into the next and
        // hide which key was refused.
        Json json = Json::parse(ReportJson(SmallReport()));
        c.change(json);
        CampaignReport target;
        // A marker that the report under test does not contain. If parsing wrote into the target
        // before finding the bad key, the seed would no longer be 77 or some levels would be
        // there.
        target.seed = 77;
        std::string error;
        EXPECT_FALSE(ParseReport(json.dump(), target, error));
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
        EXPECT_EQ(target.seed, 77u);
        EXPECT_TRUE(target.levels.empty());
    }
}

TEST(CampaignReportJson, TextThatIsNotAReportIsRefusedWithTheReason) {
    // The last text nests 100000 arrays. It is valid JSON, so the reader has to get through that
    // depth without running out of stack and then refuse it because the outermost value is an
    // array.
    const std::pair<std::string, std::string> cases[] = {
        {"", "not JSON"},
        {"{\"seed\": 1,", "not JSON"},
        {"\xff", "not JSON"},
        {"[1, 2]", "report object"},
        {std::string(100000, '[') + std::string(100000, ']'), "report object"},
    };
    for (const auto& [text, reason] : cases) {
        // Cut to 20 characters so that a failure does not print 200000 brackets.
        SCOPED_TRACE(text.substr(0, 20));
        CampaignReport target;
        std::string error;
        EXPECT_FALSE(ParseReport(text, target, error));
        EXPECT_NE(error.find(reason), std::string::npos) << error;
    }
}

// Three campaigns that got different distances: the spread counts each level over the runs
// that reached it.
TEST(CampaignSpread, CountsEachLevelOverTheRunsThatReachedIt) {
    CampaignReport a, b, c;
    a.levels = {Level(0, 1, true, 0, 0), Level(1, 4, true, 0, 0), Level(2, 3, false, 0, 0)};
    b.levels = {Level(0, 3, true, 0, 0), Level(1, 2, true, 0, 0)};
    // A resumed campaign that started further on.
    c.first_level = 1;
    c.levels = {Level(1, 1, true, 0, 0), Level(2, 6, true, 0, 0), Level(3, 2, false, 0, 0)};
    // The result has one entry per level that some run reached, in ascending order, no matter
    // where a run started. Run c has no record for level 0 and so does not count there.
    const std::vector<LevelSpread> spread = Spread({a, b, c});
    ASSERT_EQ(spread.size(), 4u);
    struct Row {
        int32_t level, runs, wins, min;
        double median;
        int32_t max;
    };
    // Level 1 was reached by all three runs with 4, 2 and 1 tries: sorted 1, 2, 4, so the median
    // is 2. Level 2 has 3 and 6 tries, and with an even number the median is the mean of the
    // middle two, 4.5. A lost run counts in runs and tries but not in wins.
    const Row expected[] = {
        {0, 2, 2, 1, 2.0, 3},
        {1, 3, 3, 1, 2.0, 4},
        {2, 2, 1, 3, 4.5, 6},
        {3, 1, 0, 2, 2.0, 2},
    };
    for (size_t i = 0; i < spread.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(spread[i].level, expected[i].level);
        EXPECT_EQ(spread[i].runs, expected[i].runs);
        EXPECT_EQ(spread[i].wins, expected[i].wins);
        EXPECT_EQ(spread[i].min_tries, expected[i].min);
        EXPECT_EQ(spread[i].median_tries, expected[i].median);
        EXPECT_EQ(spread[i].max_tries, expected[i].max);
    }

    const Json runs = Json::parse(RunsJson({a, b, c}));
    // The runs keep the order they were passed in: index 2 is c, the one with first_level 1.
    ASSERT_EQ(runs["runs"].size(), 3u);
    EXPECT_EQ(runs["runs"][2]["first_level"], 1);
    EXPECT_EQ(runs["spread"][2], Json::parse(R"({"level": 2, "shown": 3, "runs": 2, "wins": 1,
        "min_tries": 3, "median_tries": 4.5, "max_tries": 6, "passed_over": 0})"));
    // No runs must give an empty spread; there is no smallest or middle value to take.
    EXPECT_TRUE(Spread({}).empty());
}

// Empty lines in the middle are kept, but the line break at the end of the text adds no empty line
// after it. Tests that count lines rely on this.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Splits at whitespace of any length, so tests compare the cells of a table without depending on
// the padding between them.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// Counts the bytes that do not continue a UTF-8 character, which gives the number of characters.
// The bytes 0xC3 0xA9 count as one: 0xC3 & 0xC0 is 0xC0, while 0xA9 & 0xC0 is 0x80. One column per
// character is assumed, which holds for the text used here.
size_t Columns(const std::string& text) {
    size_t columns = 0;
    for (char c : text) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return columns;
}

TEST(CampaignReportTable, ShowsEveryLevelInFullFiguresAndTheTotals) {
    const std::vector<std::string> lines = Lines(ReportTable(SmallReport()));
    for (const std::string& line : lines) {
        EXPECT_LE(Columns(line), 80u) << line;
        // A control byte would break the layout on a terminal. The cast matters: where char is
        // signed, the bytes of a non-ASCII character are negative and would fail the comparison.
        for (char c : line) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << line;
    }
    // Finds the first line that starts with the given word and returns its words, or an empty list
    // when there is none, which then fails the comparison with the expected cells.
    auto row = [&](const std::string& first) {
        for (const std::string& line : lines)
            if (!Words(line).empty() && Words(line)[0] == first) return Words(line);
        return std::vector<std::string>{};
    };
    using W = std::vector<std::string>;
    // The header is compared word by word, so a heading of two words such as "battle s" takes two
    // entries here.
    EXPECT_EQ(row("level"), (W{"level", "tries", "result", "battle", "s", "earned", "held", "top",
                               "A/H", "enemy", "buy/vid"}));
    EXPECT_EQ(row("1"), (W{"1", "1", "won", "12.3", "1234567", "1200300", "e5/e3", "e6", "9/2"}));
    // A top tier of 0 is shown as "-", so animal tier 2 with human tier 0 reads "e2/-".
    EXPECT_EQ(row("2"), (W{"2", "2", "won", "30.5", "800", "40", "e2/-", "e2", "4/1"}));
    EXPECT_EQ(row("3"), (W{"3", "3", "LOST", "70.1", "55", "7", "e4/e1", "e7", "2/0"}));
    // Held is a balance, not a sum: the total row repeats the last level's 7, while earned adds up
    // to 1235422. The battle time is 12.26 + 30.5 + 70.125 = 112.885, shown as 112.9.
    EXPECT_EQ(row("total"), (W{"total", "6", "112.9", "1235422", "7", "15/3"}));
    EXPECT_EQ(row("won"), (W{"won", "2", "of", "3", "levels,", "2", "within", "3", "tries"}));

    // The lost level's reason stands on its own indented line under its row, as one line.
    size_t lost = 0;
    while (lost < lines.size() && row("3") != Words(lines[lost])) ++lost;
    // The next line is read below, so the row must have been found and must not be the last one.
    ASSERT_LT(lost + 1, lines.size());
    // rfind with position 0 can match at the very start and nowhere else, so a result of 0 means
    // "starts with". The same form is used throughout these tests.
    EXPECT_EQ(lines[lost + 1].rfind("      lacked: tiers: e5 against e7;", 0), 0u)
        << lines[lost + 1];
    // The reason contains a line break between these two words. It must become a space, or the
    // rest would stand at the left edge like a row of its own.
    EXPECT_NE(lines[lost + 1].find("back slash"), std::string::npos) << lines[lost + 1];
}

TEST(CampaignReportTable, ALongReasonWrapsIndentedWithinTheWidth) {
    CampaignReport report = SmallReport();
    std::string reason;
    // Thirty numbered words, 200 characters with their spaces. With six columns of indent at most
    // 74 are left on a line, so the reason needs at least three lines, and the numbers show a word
    // that was lost, doubled or moved.
    for (int i = 0; i < 30; ++i) reason += "word" + std::to_string(i) + " ";
    report.levels[2].lacked = reason;
    const std::vector<std::string> lines = Lines(ReportTable(report));
    std::string rejoined;
    for (const std::string& line : lines) {
        EXPECT_LE(Columns(line), 80u) << line;
        // The six spaces of indent mark the lines of a reason. The other two levels lack nothing
        // and add no such line, so what is collected is this reason alone.
        if (line.rfind("      ", 0) == 0)
            for (const std::string& word : Words(line)) rejoined += word + " ";
    }
    // A space follows each collected word, as in the text built above, so the two match including
    // the one at the end.
    EXPECT_EQ(rejoined, "lacked: " + reason);
}

TEST(CampaignReportTable, MarksTheLevelsPassedOverAndListsThem) {
    const std::vector<std::string> lines = Lines(ReportTable(GoingOnReport()));
    for (const std::string& line : lines) EXPECT_LE(Columns(line), 80u) << line;
    size_t row = 0;
    while (row < lines.size() && (Words(lines[row]).empty() || Words(lines[row])[0] != "2")) ++row;
    // Two lines are expected under the row: the note about passing over and then the reason.
    ASSERT_LT(row + 2, lines.size());
    EXPECT_EQ(Words(lines[row])[2], "LOST");
    // The level is shown as 2, so the one played next is 3.
    EXPECT_EQ(lines[row + 1], "      lost, passed over: level 3 played next");
    EXPECT_EQ(lines[row + 2].rfind("      lacked: tiers: best e2 against e3", 0), 0u);
    // Looks for a complete line, so extra text before or after it also counts as missing.
    auto has = [&](const std::string& text) {
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    };
    EXPECT_TRUE(has("passed over:      2, 3"));
    EXPECT_TRUE(has("won 1 of 3 levels, 1 within 3 tries"));
    // Giving up and going on exclude each other in this report, so the closing line about giving
    // up must not appear.
    for (const std::string& line : lines) EXPECT_EQ(line.rfind("gave up", 0), std::string::npos);

    // The bot that did not go on shows no such marks.
    for (const std::string& line : Lines(ReportTable(SmallReport())))
        EXPECT_EQ(line.find("passed over"), std::string::npos) << line;

    // Fifty levels passed over wrap within the width.
    CampaignReport many;
    // Indexes 0 to 49, which the table shows as 1 to 50.
    for (int32_t i = 0; i < 50; ++i) {
        many.levels.push_back(Level(i, 3, false, 0, 0));
        many.levels.back().passed_over = true;
    }
    std::string listed;
    for (const std::string& line : Lines(ReportTable(many))) {
        EXPECT_LE(Columns(line), 80u) << line;
        // The label "passed over:" is padded to 18 columns, and the lines that continue the list
        // are indented by the same 18. Cutting them off leaves the numbers, and the added space
        // joins the pieces as if there had been no break.
        if (line.rfind("passed over:", 0) == 0 || line.rfind("                  ", 0) == 0)
            listed += line.substr(18) + " ";
    }
    EXPECT_EQ(listed.substr(0, 9), "1, 2, 3, ");
    // Because of that space the text matches even when the line breaks between 49 and 50, and it
    // shows that no comma follows the last number.
    EXPECT_NE(listed.find("49, 50 "), std::string::npos) << listed;
}

TEST(CampaignReportTable, TheSpreadShowsTriesPerLevel) {
    CampaignReport a, b;
    a.levels = {Level(0, 1, true, 0, 0), Level(1, 2, true, 0, 0)};
    b.levels = {Level(0, 2, true, 0, 0), Level(1, 5, false, 0, 0)};
    const std::vector<std::string> lines = Lines(SpreadTable(Spread({a, b})));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(Words(lines[0]), (std::vector<std::string>{"level", "runs", "wins", "min", "tries",
                                                         "median", "max", "tries"}));
    // Shown as level 2: tries 2 and 5 give a median of 3.5, and one of the two runs won.
    EXPECT_EQ(Words(lines[2]), (std::vector<std::string>{"2", "2", "1", "2", "3.5", "5"}));

    // Runs that went on past a level: counted in its tries, not its wins, and in a column.
    b.levels[1].passed_over = true;
    const std::vector<LevelSpread> spread = Spread({a, b});
    EXPECT_EQ(spread[1].wins, 1);
    EXPECT_EQ(spread[1].passed_over, 1);
    EXPECT_EQ(spread[0].passed_over, 0);
    const std::vector<std::string> marked = Lines(SpreadTable(spread));
    ASSERT_EQ(marked.size(), 3u);
    // The heading of the extra column ends in "over". The first table had no such column, since no
    // level of its runs was passed over.
    EXPECT_EQ(Words(marked[0]).back(), "over");
    // Once the column is there, a level that was not passed over shows 0 and no gap, so the rows
    // keep the same number of cells.
    EXPECT_EQ(Words(marked[1]), (std::vector<std::string>{"1", "2", "2", "1", "1.5", "2", "0"}));
    EXPECT_EQ(Words(marked[2]), (std::vector<std::string>{"2", "2", "1", "2", "3.5", "5", "1"}));
}

// A small XML reader for the chart: it refuses unbalanced or misnamed tags, unquoted
// attributes, stray '<' or '&', control characters and bytes that are not UTF-8.
struct Element {
    std::string name;
    std::map<std::string, std::string> attributes;
    // The element's own text, entities resolved.
    std::string text;
    // Name of the enclosing element, empty for the root. It tells a tooltip title inside a bar's
    // rect from a title elsewhere.
    std::string parent;
};

// One reader serves one document: Read does not reset the position or the element list. The
// elements stand in the order of their opening tags, so the root comes first. Comments, doctypes
// and CDATA are refused, because '!' cannot start a name here.
class XmlReader {
public:
    // Empty when the document is well formed; otherwise what is wrong and where.
    std::string Read(const std::string& doc) {
        doc_ = doc;
        // Done first, so the rest can go through the text byte by byte: the characters it looks
        // for are ASCII and cannot occur inside a longer UTF-8 character.
        if (std::string error = CheckUtf8(); !error.empty()) return error;
        if (doc_.rfind("<?xml", 0) == 0) at_ = doc_.find("?>") + 2;
        // Stack of the elements still open, as indexes into elements. Pointers would go stale when
        // the vector grows.
        std::vector<size_t> open;
        int roots = 0;
        while (at_ < doc_.size()) {
            if (doc_[at_] != '<') {
                std::string text;
                if (std::string error = Chars('<', text); !error.empty()) return error;
                // Text belongs to the innermost open element, and text on both sides of a child is
                // joined. Outside the root, whitespace alone is allowed.
                if (!open.empty())
                    elements[open.back()].text += text;
                else if (text.find_first_not_of(" \n\t\r") != std::string::npos)
                    return Where("text outside the root");
                continue;
            }
            // Has to be tried before an opening tag, since both begin with '<'.
            if (doc_.compare(at_, 2, "</") == 0) {
                at_ += 2;
                const std::string name = Name();
                // Tags must close in the reverse order of opening, so the name is compared with
                // the top of the stack alone.
                if (open.empty() || elements[open.back()].name != name)
                    return Where("closing tag " + name + " does not match");
                open.pop_back();
                if (!Expect(">")) return Where("bad closing tag");
                continue;
            }
            ++at_;
            Element e;
            e.name = Name();
            if (e.name.empty()) return Where("a tag without a name");
            e.parent = open.empty() ? "" : elements[open.back()].name;
            // The count goes up just when nothing is open, so nested elements leave it alone and a
            // second element at the top level is refused.
            if (open.empty() && ++roots > 1) return Where("a second root");
            while (true) {
                Space();
                // An element that closes itself is recorded but not put on the stack, since no
                // closing tag will follow.
                if (Expect("/>")) {
                    elements.push_back(e);
                    break;
                }
                if (Expect(">")) {
                    // Stored before its children are read, which keeps document order. Its text is
                    // still empty and is added later through the index.
                    elements.push_back(e);
                    open.push_back(elements.size() - 1);
                    break;
                }
                const std::string key = Name();
                // This also ends the loop when the document stops inside a tag: Name then returns
                // an empty string. The length is checked before the byte at at_ is read.
                if (key.empty() || !Expect("=") || at_ >= doc_.size() ||
                    (doc_[at_] != '"' && doc_[at_] != '\''))
                    return Where("a bad attribute in " + e.name);
                const char quote = doc_[at_++];
                std::string value;
                if (std::string error = Chars(quote, value); !error.empty()) return error;
                // Chars stops on the closing quote without taking it, and reports an error if the
                // document ended first, so there is a quote here to step over.
                ++at_;
                // emplace does not overwrite, so a repeated attribute is noticed here. XML forbids
                // it, and browsers refuse such a file.
                if (!e.attributes.emplace(key, value).second) return Where("a repeated " + key);
            }
        }
        if (!open.empty()) return "unclosed " + elements[open.back()].name;
        // Two roots were refused above, so this tells one root from none, as in an empty document.
        return roots == 1 ? "" : "no root";
    }

    std::vector<Element> elements;

private:
    std::string Where(const std::string& what) const {
        return what + " at byte " + std::to_string(at_);
    }

    std::string CheckUtf8() const {
        for (size_t i = 0; i < doc_.size();) {
            const unsigned char c = doc_[i];
            // The lead byte gives the length: 0xC3 means 2, so one byte of the form 10xxxxxx must
            // follow. 0 marks bytes that cannot start a character: a continuation byte on its own,
            // 0xC0 and 0xC1, and everything from 0xF5 up.
            const size_t length = c < 0x80                 ? 1
                                  : c >= 0xC2 && c <= 0xDF ? 2
                                  : c >= 0xE0 && c <= 0xEF ? 3
                                  : c >= 0xF0 && c <= 0xF4 ? 4
                                                           : 0;
            // The length is tested against the end as well, so a character cut off at the end of
            // the document is refused before its missing bytes are read.
            if (length == 0 || i + length > doc_.size()) return "not UTF-8 at " + std::to_string(i);
            for (size_t k = 1; k < length; ++k)
                if ((static_cast<unsigned char>(doc_[i + k]) & 0xC0) != 0x80)
                    return "not UTF-8 at " + std::to_string(i);
            i += length;
        }
        return "";
    }

    // Takes the longest run of name characters. With none it returns an empty string and stays
    // where it is, and the callers decide whether that is an error. The casts to unsigned char are
    // needed because isalnum is undefined for negative values.
    std::string Name() {
        const size_t start = at_;
        while (at_ < doc_.size() && (std::isalnum(static_cast<unsigned char>(doc_[at_])) ||
                                     doc_[at_] == '-' || doc_[at_] == ':' || doc_[at_] == '_'))
            ++at_;
        return doc_.substr(start, at_ - start);
    }

    void Space() {
        while (at_ < doc_.size() && std::isspace(static_cast<unsigned char>(doc_[at_]))) ++at_;
    }

    // Moves forward on a match and otherwise leaves the position alone, so callers can try one
    // token after another. at_ may equal the length of the document but must not pass it, or
    // compare throws.
    bool Expect(const std::string& token) {
        if (doc_.compare(at_, token.size(), token) != 0) return false;
        at_ += token.size();
        return true;
    }

    // Characters up to the end mark, entities resolved.
    std::string Chars(char end, std::string& out) {
        // The five entities XML defines by name. Numeric ones such as &#10; are refused, so the
        // chart may not use them.
        static const std::map<std::string, std::string> kEntities = {
            {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}};
        while (at_ < doc_.size() && doc_[at_] != end) {
            const char c = doc_[at_];
            // Reached inside attribute values alone: when reading text, '<' is the end mark and
            // stops the loop first.
            if (c == '<') return Where("a stray <");
            if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t' && c != '\r')
                return Where("a control character");
            if (c != '&') {
                out += c;
                ++at_;
                continue;
            }
            const size_t semicolon = doc_.find(';', at_);
            if (semicolon == std::string::npos) return Where("a stray &");
            // For "&lt;" with the ampersand at 10 the semicolon is at 13, so 13 - 10 - 1 = 2
            // characters are taken from 11: "lt".
            const auto entity = kEntities.find(doc_.substr(at_ + 1, semicolon - at_ - 1));
            if (entity == kEntities.end()) return Where("an unknown entity");
            out += entity->second;
            at_ = semicolon + 1;
        }
        // Text may run to the end of the document; Read then reports the elements left open. An
        // attribute value must find its quote.
        if (at_ >= doc_.size() && end != '<') return Where("an unclosed attribute");
        return "";
    }

    std::string doc_;
    size_t at_ = 0;
};

std::vector<Element> ReadChart(const CampaignReport& report) {
    XmlReader reader;
    const std::string svg = ReportChart(report);
    const std::string error = reader.Read(svg);
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value. On
    // an error the elements read so far are returned and the tests go on with those.
    EXPECT_EQ(error, "") << svg;
    return reader.elements;
}

// Returns pointers into the vector passed in, so that vector must outlive the result and must not
// grow. A bar is a rect whose class begins with "bar ", which leaves out the background and other
// rects.
std::vector<const Element*> Bars(const std::vector<Element>& elements) {
    std::vector<const Element*> bars;
    for (const Element& e : elements) {
        auto it = e.attributes.find("class");
        if (e.name == "rect" && it != e.attributes.end() && it->second.rfind("bar ", 0) == 0)
            bars.push_back(&e);
    }
    return bars;
}

// A made-up campaign with coins and battle time rising from level to level. lost_every 0 loses
// none, 1 loses each level, and 7 loses levels 7, 14 and so on up to 49, which makes 7 of 50.
CampaignReport Campaign(int32_t levels, int32_t lost_every) {
    CampaignReport report;
    report.seed = 7;
    for (int32_t i = 0; i < levels; ++i) {
        // Zero is tested first, which keeps it from being used as a divisor.
        const bool won = lost_every == 0 || (i + 1) % lost_every != 0;
        // A won level has 1 to 3 tries, a lost one 3. At the last of fifty levels the coins are
        // 900 * 49 * 49 + 137 * 49 = 2167613, well within 32 bits.
        report.levels.push_back(
            Level(i, won ? 1 + i % 3 : 3, won, 900 * i * i + 137 * i, 20 + 1.7 * i + (i % 4) * 6));
    }
    return report;
}

// The numbers a chart's coordinates may take: finite, on the 900 by 440 canvas.
void ExpectOnTheCanvas(const std::vector<Element>& elements) {
    const std::pair<const char*, double> kKeys[] = {
        {"x", 900}, {"cx", 900}, {"x1", 900}, {"x2", 900}, {"width", 900},
        {"y", 440}, {"cy", 440}, {"y1", 440}, {"y2", 440}, {"height", 440}};
    for (const Element& e : elements)
        for (const auto& [key, limit] : kKeys) {
            auto it = e.attributes.find(key);
            if (it == e.attributes.end()) continue;
            char* end = nullptr;
            const double value = std::strtod(it->second.c_str(), &end);
            // strtod accepts "nan" and "inf", so those need the test for a finite value. Stopping
            // before the end means a unit or other text after the number, such as "12px".
            EXPECT_TRUE(*end == '\0' && std::isfinite(value))
                << e.name << " " << key << "=" << it->second;
            EXPECT_GE(value, 0) << e.name << " " << key;
            EXPECT_LE(value, limit) << e.name << " " << key;
        }
}

TEST(CampaignChart, IsAStandaloneDocumentWithOneBarPerLevelAndTheLostOnesMarked) {
    struct Case {
        const char* what;
        CampaignReport report;
        int32_t lost;
    };
    CampaignReport zero = Campaign(5, 0);
    // With coins and times all zero the largest value is zero too, and a scale that divides by it
    // would put NaN into the coordinates.
    for (LevelRecord& r : zero.levels) r.coins_held = 0, r.battle_seconds = 0;
    CampaignReport odd = SmallReport();
    // Markup and a control character where the chart prints the report's own text. Left as they
    // are, they would break the XML, and the reader above would refuse it.
    odd.ads = "<skip & \"x\">\x01";
    // 0xFF is never valid in UTF-8, and 0xC3 at the end is a lead byte without its second byte.
    odd.levels[2].lacked += " \xff\xc3";
    const Case cases[] = {
        {"one level", Campaign(1, 0), 0},
        {"one lost level", Campaign(1, 1), 1},
        {"fifty levels", Campaign(50, 7), 7},
        {"all zero", zero, 0},
        {"odd text", odd, 1},
        {"nothing played", CampaignReport{}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Element> elements = ReadChart(c.report);
        ASSERT_FALSE(elements.empty());
        EXPECT_EQ(elements[0].name, "svg");
        EXPECT_EQ(elements[0].attributes.at("viewBox"), "0 0 900 440");
        EXPECT_EQ(elements[0].attributes.at("font-family"), "sans-serif");
        ExpectOnTheCanvas(elements);
        int32_t marks = 0, red = 0, titled = 0;
        for (const Element& e : elements) {
            // The file must stand on its own: no scripts, no pictures or pages from elsewhere, no
            // links, and below no event attributes such as onload and no url() references.
            EXPECT_NE(e.name, "script");
            EXPECT_NE(e.name, "image");
            EXPECT_NE(e.name, "foreignObject");
            EXPECT_EQ(e.attributes.count("href") + e.attributes.count("xlink:href"), 0u);
            for (const auto& [key, value] : e.attributes) {
                EXPECT_NE(key.rfind("on", 0), 0u) << key;
                EXPECT_EQ(value.find("url("), std::string::npos) << value;
            }
            if (e.name == "path" && e.attributes.count("class") &&
                e.attributes.at("class") == "lost-mark")
                ++marks;
            if (e.name == "text" && e.text == "Campaign: coins held and battle time per level")
                ++titled;
        }
        const std::vector<const Element*> bars = Bars(elements);
        // The loop uses the same index for bars and levels, so the counts must agree first. With
        // nothing played both are zero, and the title must still be there.
        ASSERT_EQ(bars.size(), c.report.levels.size());
        for (size_t i = 0; i < bars.size(); ++i) {
            const bool lost = bars[i]->attributes.at("class") == "bar lost";
            EXPECT_EQ(lost, !c.report.levels[i].won) << i;
            if (lost) ++red;
            if (i > 0) {
                // Strictly rising positions: bars follow the order of the levels, and two never
                // start at the same place.
                EXPECT_LT(std::stod(bars[i - 1]->attributes.at("x")),
                          std::stod(bars[i]->attributes.at("x")));
            }
        }
        EXPECT_EQ(red, c.lost);
        // The lost bars carry a mark besides their class, so a loss can be told without relying on
        // colour.
        EXPECT_EQ(marks, c.lost);
        EXPECT_EQ(titled, 1);
    }
}

TEST(CampaignChart, MarksTheLevelsPassedOver) {
    const std::vector<Element> elements = ReadChart(GoingOnReport());
    ExpectOnTheCanvas(elements);
    int32_t arrows = 0, crosses = 0;
    std::vector<std::string> tooltips;
    for (const Element& e : elements) {
        const auto it = e.attributes.find("class");
        if (e.name == "path" && it != e.attributes.end()) {
            // A comparison adds 1 when it holds. Both passed levels were also lost, so each has an
            // arrow and a cross, 2 of either.
            arrows += it->second == "passed-mark";
            crosses += it->second == "lost-mark";
        }
        // One tooltip per bar in level order, so index 1 is the level shown as 2. The chart's own
        // titles have another parent and are left out.
        if (e.name == "title" && e.parent == "rect") tooltips.push_back(e.text);
        if (e.name == "text" && e.text.rfind("seed ", 0) == 0) {
            EXPECT_NE(e.text.find("2 lost and passed over"), std::string::npos) << e.text;
        }
    }
    EXPECT_EQ(arrows, 2);
    EXPECT_EQ(crosses, 2);
    ASSERT_EQ(tooltips.size(), 3u);
    EXPECT_EQ(tooltips[0].find("passed over"), std::string::npos);
    EXPECT_NE(tooltips[1].find("lost after 3 tries"), std::string::npos) << tooltips[1];
    EXPECT_NE(tooltips[1].find("; passed over; lacked tiers"), std::string::npos) << tooltips[1];
    // Without going on, no arrows.
    for (const Element& e : ReadChart(SmallReport()))
        EXPECT_FALSE(e.attributes.count("class") && e.attributes.at("class") == "passed-mark");
}

TEST(CampaignChart, TheLostLevelsReasonIsInItsBarsTooltipAsWritten) {
    // The reader resolves entities, so the comparison is with the text a viewer would show, not
    // with its escaped form in the file.
    const std::vector<Element> elements = ReadChart(SmallReport());
    std::string tooltip;
    for (const Element& e : elements)
        if (e.name == "title" && e.parent == "rect" && e.text.rfind("level 3:", 0) == 0)
            tooltip = e.text;
    // The line break and tab are control characters: they read as spaces.
    EXPECT_NE(tooltip.find("lacked tiers: e5 against e7; \"coins\" <340> & 'more' \\ back slash "
                           "\xc3\xa9"),
              std::string::npos)
        << tooltip;
}

TEST(CampaignChart, TallerBarsForMoreCoinsAndAxisLabelsAbbreviated) {
    CampaignReport report = Campaign(3, 0);
    // The heights must follow the coins and not the position: 3400000, 12000 and 1200000 put the
    // first bar highest and the second lowest.
    report.levels[0].coins_held = 3400000;
    report.levels[1].coins_held = 12000;
    report.levels[2].coins_held = 1200000;
    const std::vector<Element> elements = ReadChart(report);
    const std::vector<const Element*> bars = Bars(elements);
    ASSERT_EQ(bars.size(), 3u);
    const auto height = [&](int i) { return std::stod(bars[i]->attributes.at("height")); };
    EXPECT_GT(height(0), height(2));
    EXPECT_GT(height(2), height(1));
    // The bars stand on one base line.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(std::stod(bars[i]->attributes.at("y")) + height(i),
                    std::stod(bars[0]->attributes.at("y")) + height(0), 0.05);
    // No label spells out a figure of five or more digits.
    bool abbreviated = false;
    for (const Element& e : elements) {
        if (e.name != "text") continue;
        // Both large balances end in five zeros when written out, so a label with a full figure of
        // that size would be caught here.
        EXPECT_EQ(e.text.find("00000"), std::string::npos) << e.text;
        // At least one label must end in M, so the check above cannot pass merely because the axis
        // has no labels.
        abbreviated = abbreviated || e.text.back() == 'M';
    }
    EXPECT_TRUE(abbreviated);
}

TEST(ProgressBarLine, FitsEightyColumnsAndShowsTheShareDone) {
    struct Case {
        int32_t done, total;
        std::string status, starts;
    };
    // The bar has 20 cells and rounds down: 12 of 50 is 4.8, so 4 are filled. done is held between
    // 0 and total, so 70 reads as 50 and -3 as 0, and a total of 0 draws an empty bar. For 1/2 the
    // part before the status takes 22 + 2 + 3 + 2 = 29 columns, which leaves 50: 49 x and the
    // two-byte character fit exactly, though they take 51 bytes.
    const Case cases[] = {
        {12, 50, "level 13, try 2", "[####----------------]  12/50  level 13, try 2  "},
        {0, 50, "", "[--------------------]  0/50  "},
        {50, 50, "done", "[####################]  50/50  done"},
        {70, 50, "past", "[####################]  50/50  past"},
        {-3, 50, "", "[--------------------]  0/50"},
        {0, 0, "nothing", "[--------------------]  0/0  nothing"},
        {1, 2, std::string(200, 'x'), "[##########----------]  1/2  xxxx"},
        // A character is never split at the cut.
        {1, 2, std::string(200, 'x').replace(49, 2, "\xc3\xa9"),
         "[##########----------]  1/2  " + std::string(49, 'x') + "\xc3\xa9"},
        {1, 2, "a\nb\rc\033d", "[##########----------]  1/2  a b c d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status.substr(0, 20));
        const std::string line = ProgressBar::Line(c.done, c.total, c.status);
        EXPECT_EQ(line.rfind(c.starts, 0), 0u) << line;
        // Short lines are padded and long ones cut, so a new line covers the old one completely.
        // One column of eighty stays free, since a full row may wrap and a carriage return would
        // then go back to the start of the wrong row.
        EXPECT_EQ(Columns(line), 79u) << line;
        // Line breaks and the escape character in a status become spaces; otherwise they could
        // move the cursor off the line being redrawn.
        for (char ch : line) EXPECT_GE(static_cast<unsigned char>(ch), 0x20) << line;
        // A cut inside a two-byte character would leave a lead byte at the end.
        EXPECT_LT(static_cast<unsigned char>(line.back()), 0xC0) << line;
    }
}

TEST(ProgressBarOutput, DrawsNothingWhenTheOutputIsNotATerminal) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
        // The inner scope ends the bar's life before the position is read, so output from its
        // destructor would be noticed too.
        ProgressBar bar(file, 3);
        for (int32_t done = 0; done <= 3; ++done) bar.Update(done, "level 1, try 1");
        bar.Finish();
    }
    // ftell also counts what is still in the stream's buffer, so no flush is needed to see that
    // nothing was written.
    EXPECT_EQ(std::ftell(file), 0);
    std::fclose(file);
}

// On a pseudo-terminal: the line is drawn, the last update always shows, Finish clears it.
TEST(ProgressBarOutput, DrawsOnATerminalAndClearsTheLineWhenFinished) {
#ifdef __EMSCRIPTEN__
    // Unlocking the pseudo-terminal aborts there (an ioctl it does not know).
    GTEST_SKIP() << "no pseudo-terminals under node";
#endif
    // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    // The replica can be opened only after these two calls, in this order. Where no
    // pseudo-terminal is to be had, the test is skipped and not failed.
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        GTEST_SKIP() << "no pseudo-terminal here";
    const int replica = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(replica, 0);
    // The stream takes over the descriptor, so fclose closes the replica and only master is closed
    // by hand.
    std::FILE* out = fdopen(replica, "w");
    ASSERT_NE(out, nullptr);
    ProgressBar bar(out, 2);
    bar.Update(1, "level 2, try 1");
    bar.Update(2, "level 3, try 1");
    bar.Finish();
    std::string seen;
    // What was drawn may arrive in several pieces, so they are gathered until the clearing
    // sequence is seen. A wait of one second without new data ends the loop, which keeps a missing
    // sequence from hanging the test.
    for (pollfd p{master, POLLIN, 0}; poll(&p, 1, 1000) > 0;) {
        char chunk[512];
        const ssize_t n = read(master, chunk, sizeof chunk);
        if (n <= 0) break;
        seen.append(chunk, static_cast<size_t>(n));
        if (seen.ends_with("\r" + std::string(79, ' ') + "\r")) break;
    }
    std::fclose(out);
    close(master);
    // Each drawing starts with a carriage return, which takes the cursor back so that the new line
    // lies over the old one.
    EXPECT_EQ(seen.rfind("\r[##########----------]  1/2  level 2, try 1", 0), 0u) << seen;
    // Two updates in quick succession: the second, with 2 of 2 done, must be drawn even though it
    // follows the first at once.
    EXPECT_NE(seen.find("\r[####################]  2/2  level 3, try 1"), std::string::npos)
        << seen;
    // 81 = 1 + 79 + 1: back to the start, spaces over the full width of a drawn line, and back
    // again, so that later output begins at the left edge.
    EXPECT_EQ(seen.substr(seen.size() - 81), "\r" + std::string(79, ' ') + "\r");
}

}  // namespace
}  // namespace mf
