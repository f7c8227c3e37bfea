// `mergefield-sim tune` as a designer runs it: a process that plays campaigns in children of
// its own and writes tables, a report and a chart.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/temp_folder.h"
#include "tools/tune/tune_tables.h"

namespace mf {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using test::TempFolder;

std::string Read(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void Write(const fs::path& path, const std::string& text) {
    std::ofstream(path) << text;
}

struct Outcome {
    int status = -1;
    std::string output;  // standard output and error together
};

// The sim with these arguments (already shell-quoted where they need it).
Outcome Sim(const std::string& args) {
    Outcome outcome;
    const std::string command = std::string("'") + MF_SIM_PATH + "' " + args + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return outcome;
    char buffer[4096];
    while (size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
        outcome.output.append(buffer, got);
    const int status = ::pclose(pipe);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

// A copy of the shipped content, so that the test can see nothing in it is written.
fs::path CopyContent(const TempFolder& folder) {
    const fs::path content = fs::path(folder.path()) / "content";
    fs::copy(MF_CONTENT_DIR, content, fs::copy_options::recursive);
    return content;
}

// Three levels, two seeds: level 1 left as the lesson plays it (no band, so its line-up is
// kept), levels 2 and 3 harder than the shipped ones (which the bot wins at once), but never
// a wall; the stats from a shape, tiers 2.2 times apart from e1 rows of a hundredth of the
// shipped coins' scale (so that the first levels pay little and losses come early).
constexpr const char* kTarget = R"({
  "levels": 3,
  "players": {"sensible": {"ads": "skip", "retries": 3}},
  "stats": {"animal_e1": {"damage": 10, "hp": 100}, "human_e1": {"damage": 14, "hp": 60},
            "growth": [2.2, 2.2, 2.2, 2.2, 2.2, 2.2, 2.2, 2.2, 2.2, 2.2]},
  "bands": [
    {"from": 2, "to": 3, "player": "sensible", "tries": [1, 3], "lost_share": [0.2, 0.67],
     "battle_seconds": [3, 40]}
  ]
})";

TEST(TuneProcess, ATinyTargetIsMetByTablesThatKeepTheScheduleAndTouchNothingElse) {
    TempFolder folder("mf_tune");
    const fs::path content = CopyContent(folder);
    std::map<std::string, std::string> before;
    for (const auto& entry : fs::recursive_directory_iterator(content))
        if (entry.is_regular_file()) before[entry.path().string()] = Read(entry.path());
    const fs::path target = fs::path(folder.path()) / "target.json";
    Write(target, kTarget);
    const fs::path out = fs::path(folder.path()) / "out";

    const Outcome run =
        Sim("--content-dir '" + content.string() + "' --seed 1 tune --target '" + target.string() +
            "' --seeds 2 --jobs 4 --quiet --out '" + out.string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;

    // The content folder it started from is as it was: the tables are written to --out only.
    for (const auto& [path, text] : before) EXPECT_EQ(Read(path), text) << path;
    std::set<std::string> written;
    for (const auto& entry : fs::directory_iterator(out)) written.insert(entry.path().filename());
    EXPECT_EQ(written,
              (std::set<std::string>{"levels.json", "report.json", "report.svg", "stats.json"}));

    const Json report = Json::parse(Read(out / "report.json"));
    EXPECT_TRUE(report["met"].get<bool>()) << report.dump(1);
    ASSERT_EQ(report["players"].size(), 1u);
    const Json& levels = report["players"][0]["levels"];
    ASSERT_EQ(levels.size(), 3u);
    for (const Json& level : levels) {
        EXPECT_EQ(level["runs"], 2);
        EXPECT_EQ(level["wins"], 2) << level.dump();
        EXPECT_TRUE(level["met"].get<bool>()) << level.dump();
    }
    EXPECT_GE(levels[1]["lost_share"].get<double>(), 0.2);

    // Only the two tables' values moved: the stats are the shape's 11 rows a kind (the growth
    // multiplier asked for is 1), the levels without a band are the shipped ones, and every
    // tuned level keeps its scheduled tier within the board-space limit.
    StatTables tuned_stats;
    LevelTable shipped, tuned;
    std::string error;
    ASSERT_TRUE(ReadStats(Read(out / "stats.json"), tuned_stats, error)) << error;
    EXPECT_EQ(tuned_stats, ShapedStats({10, 100}, {14, 60}, std::vector<double>(10, 2.2)));
    EXPECT_EQ(tuned_stats.animal_levels[10], (StatRow{27000, 270000}));
    ASSERT_TRUE(ReadLevels(before[(content / "levels.json").string()], shipped, error));
    ASSERT_TRUE(ReadLevels(Read(out / "levels.json"), tuned, error)) << error;
    ASSERT_EQ(tuned.enemies.size(), shipped.enemies.size());
    EXPECT_EQ(tuned.names, shipped.names);
    for (size_t k = 0; k < tuned.enemies.size(); ++k)
        if (k != 1 && k != 2) {
            EXPECT_EQ(tuned.enemies[k], shipped.enemies[k]) << "level " << k + 1;
        }
    tuned.enemies.resize(3);
    EXPECT_EQ(CheckLineUps(tuned), "");

    // The tables it wrote are a content folder the game plays.
    fs::copy_file(out / "stats.json", content / "stats.json", fs::copy_options::overwrite_existing);
    fs::copy_file(out / "levels.json", content / "levels.json",
                  fs::copy_options::overwrite_existing);
    const Outcome played =
        Sim("--content-dir '" + content.string() + "' campaign --memory --quiet --levels 3");
    EXPECT_EQ(played.status, 0) << played.output;

    // The chart names what it shows.
    const std::string chart = Read(out / "report.svg");
    EXPECT_NE(chart.find("<svg"), std::string::npos);
    EXPECT_NE(chart.find("target band"), std::string::npos);
}

TEST(TuneProcess, AMalformedTargetIsSaidAndNothingIsPlayed) {
    TempFolder folder("mf_tune");
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {"{\"levels\": 3, \"players\"", "not JSON"},
        {R"({"levels": 60, "players": {"sensible": {}}, "bands": [{"from": 1, "player": "sensible", "tries": [1, 2]}]})",
         "the level table has 50"},
        {R"({"levels": 3, "players": {"sensible": {}}, "bands": [{"from": 1, "player": "sensible", "tries": [2, 1]}]})",
         "bands[0].tries: min is above max"},
    };
    const fs::path target = fs::path(folder.path()) / "target.json";
    const fs::path out = fs::path(folder.path()) / "out";
    for (const auto& c : cases) {
        Write(target, c.text);
        const Outcome run =
            Sim("tune --target '" + target.string() + "' --out '" + out.string() + "'");
        EXPECT_EQ(run.status, 2) << c.text << "\n" << run.output;
        EXPECT_NE(run.output.find("tune: --target " + target.string()), std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
        EXPECT_FALSE(fs::exists(out / "report.json"));
    }
    const Outcome missing =
        Sim("tune --target '" + folder.File("none.json") + "' --out '" + out.string() + "'");
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.output.find("cannot read it"), std::string::npos) << missing.output;
}

TEST(TuneProcess, TheCampaignTakesBothPlayerModelsAndRefusesAnyOther) {
    for (const char* model : {"sensible", "casual"}) {
        const Outcome known =
            Sim(std::string("campaign --memory --quiet --levels 1 --player ") + model);
        EXPECT_EQ(known.status, 0) << model << "\n" << known.output;
    }
    const Outcome unknown = Sim("campaign --memory --quiet --levels 1 --player expert");
    EXPECT_NE(unknown.status, 0);
    EXPECT_NE(unknown.output.find("expert"), std::string::npos) << unknown.output;
}

}  // namespace
}  // namespace mf
