// `mergefield-sim campaign` as designers run it: a process on a profile folder, its report
// beside it, killed and started again, several runs at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "data/player_profile.h"
#include "engine/profile_store.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace mf {
namespace {

using Json = nlohmann::json;
using test::TempFolder;

pid_t Start(std::vector<std::string> args) {
    args.insert(args.begin(), MF_SIM_PATH);
    return test::StartProcess(std::move(args));
}

int Wait(pid_t pid) {
    return test::WaitForExit(pid);
}

int Play(std::vector<std::string> args) {
    return Wait(Start(std::move(args)));
}

Json ReadJson(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    Json parsed = Json::parse(text.str(), nullptr, false);
    return parsed.is_discarded() ? Json() : parsed;
}

struct Stored {
    int32_t level = -1;
    int32_t coin = -1;
};
Stored ReadProfile(const std::string& folder) {
    ProfileStore::Opened opened = ProfileStore::Open(folder);
    EXPECT_TRUE(opened.persistent) << opened.warning;
    PlayerProfile profile(*opened.store);
    return {profile.level_unlock(), profile.coin()};
}

TEST(CampaignProcess, TheReportsTotalsAgreeWithTheStoredProfile) {
    TempFolder folder;
    const std::string report = folder.path() + "/r.json";
    ASSERT_EQ(Play({"--seed", "7", "campaign", "--data-dir", folder.path(), "--levels", "3",
                    "--report", report, "--quiet"}),
              0);
    const Json r = ReadJson(report);
    ASSERT_TRUE(r.is_object());
    ASSERT_EQ(r["levels"].size(), 3u);
    const Stored stored = ReadProfile(folder.path());
    EXPECT_EQ(stored.level, r["levels_won"].get<int>());
    EXPECT_EQ(stored.coin, r["levels"].back()["coins_held"].get<int>());
    int tries = 0;
    for (const Json& level : r["levels"]) tries += level["tries"].get<int>();
    EXPECT_EQ(r["totals"]["tries"].get<int>(), tries);
    // The chart beside it.
    EXPECT_TRUE(std::filesystem::exists(folder.path() + "/r.svg"));
}

// Killed wherever it is, stopping at a loss and going on past lost levels (seed 7 loses the
// first at one try): started again on the folder, it goes on from the stored level with its
// report.
TEST(CampaignProcess, AKilledCampaignGoesOnFromTheStoredLevelWithItsReport) {
    const std::vector<std::string> cases[] = {{"--stop-at-loss"}, {"--retries", "1"}};
    for (const std::vector<std::string>& flags : cases) {
        const bool passes_over = flags[0] == "--retries";
        SCOPED_TRACE(passes_over ? "going on" : "stopping at a loss");
        TempFolder folder;
        const std::string report = folder.path() + "/r.json";
        auto args = [&](std::vector<std::string> more) {
            std::vector<std::string> all{"--seed",      "7",        "campaign", "--data-dir",
                                         folder.path(), "--report", report,     "--quiet"};
            all.insert(all.end(), flags.begin(), flags.end());
            all.insert(all.end(), more.begin(), more.end());
            return all;
        };
        const pid_t pid = Start(args({}));
        // Killed once its report holds two levels, wherever it is in the third.
        std::size_t recorded = 0;
        for (int i = 0; i < 600 && recorded < 2; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const Json r = ReadJson(report);
            if (r.is_object()) recorded = r["levels"].size();
        }
        kill(pid, SIGKILL);
        EXPECT_EQ(Wait(pid), -SIGKILL);
        ASSERT_GE(recorded, 2u) << "the campaign wrote no report of two levels";
        const Json before = ReadJson(report);
        ASSERT_TRUE(before.is_object()) << "the report a kill leaves is whole";
        const Stored at_kill = ReadProfile(folder.path());
        // The report is written before the profile moves on: the profile holds every level
        // the report says was won or passed over but perhaps the last, which is then played
        // again.
        const int moved_on =
            before["levels_won"].get<int>() + static_cast<int>(before["passed_over"].size());
        EXPECT_GE(at_kill.level, moved_on - 1);
        EXPECT_LE(at_kill.level, moved_on);

        ASSERT_EQ(Play(args({"--levels", "1"})), 0);
        const Json after = ReadJson(report);
        ASSERT_TRUE(after.is_object());
        EXPECT_EQ(after["first_level"].get<int>(), at_kill.level);
        // The levels played before the kill are kept, then the one played now.
        ASSERT_EQ(after["levels"].size(), static_cast<std::size_t>(at_kill.level) + 1);
        Json kept_passed_over = Json::array();
        for (int i = 0; i < at_kill.level; ++i) {
            EXPECT_EQ(after["levels"][i], before["levels"][i]) << "level " << i + 1;
            if (before["levels"][i]["passed_over"] == true) kept_passed_over.push_back(i + 1);
        }
        EXPECT_EQ(after["levels"].back()["level"].get<int>(), at_kill.level);
        // The levels passed over before the kill are still listed, and perhaps the one now.
        Json listed = after["passed_over"];
        if (after["levels"].back()["passed_over"] == true) listed.erase(listed.size() - 1);
        EXPECT_EQ(listed, kept_passed_over);
        if (passes_over) {
            EXPECT_EQ(after["passed_over"][0], 1);
        }
        const Stored now = ReadProfile(folder.path());
        EXPECT_EQ(now.coin, after["levels"].back()["coins_held"].get<int>());
    }
}

// Seed 7 loses the first level on its first try. By default (and with --go-on) the stored
// level moves past it, the report lists it and the next level is played; with --stop-at-loss
// the campaign stops there, as a player would have to.
TEST(CampaignProcess, ALevelGivenUpOnIsPassedOverUnlessTheRunStopsAtALoss) {
    struct Case {
        const char* what;
        std::vector<std::string> flags;
        std::size_t levels;
        bool gave_up;
        Json passed_over;
        int stored_level;
    };
    const Case cases[] = {
        {"stopping at a loss", {"--stop-at-loss"}, 1, true, Json::array(), 0},
        {"by default", {}, 2, false, Json::array({1}), 2},
        {"going on when asked", {"--go-on"}, 2, false, Json::array({1}), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string report = folder.path() + "/r.json";
        std::vector<std::string> args{"--seed",      "7",         "campaign", "--data-dir",
                                      folder.path(), "--retries", "1",        "--levels",
                                      "2",           "--report",  report,     "--quiet"};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        ASSERT_EQ(Play(args), 0);
        const Json r = ReadJson(report);
        ASSERT_TRUE(r.is_object());
        ASSERT_EQ(r["levels"].size(), c.levels);
        EXPECT_EQ(r["gave_up"], c.gave_up);
        EXPECT_EQ(r["go_on"], !c.gave_up);
        EXPECT_EQ(r["passed_over"], c.passed_over);
        // The lost level keeps its record: not won, what it lacked.
        EXPECT_EQ(r["levels"][0]["level"], 0);
        EXPECT_EQ(r["levels"][0]["won"], false);
        EXPECT_NE(r["levels"][0]["lacked"], "");
        EXPECT_EQ(r["levels"][0]["passed_over"], !c.gave_up);
        if (c.levels > 1) {
            EXPECT_EQ(r["levels"][1]["level"], 1);
        }
        const Stored stored = ReadProfile(folder.path());
        EXPECT_EQ(stored.level, c.stored_level);
        EXPECT_EQ(stored.coin, r["levels"].back()["coins_held"].get<int>());
    }
}

TEST(CampaignProcess, SeveralRunsInSeveralProcessesReportTheirSpread) {
    TempFolder folder;
    const std::string report = folder.path() + "/runs.json";
    ASSERT_EQ(Play({"--seed", "3", "campaign", "--runs", "3", "--jobs", "2", "--levels", "2",
                    "--report", report, "--quiet"}),
              0);
    const Json r = ReadJson(report);
    ASSERT_TRUE(r.is_object());
    ASSERT_EQ(r["runs"].size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(r["runs"][i]["seed"].get<int>(), 3 + i);
    ASSERT_EQ(r["spread"].size(), 2u);
    EXPECT_EQ(r["spread"][0]["runs"].get<int>(), 3);
    EXPECT_GE(r["spread"][0]["max_tries"].get<int>(), r["spread"][0]["min_tries"].get<int>());
    // Runs keep their profiles in memory: nothing lands in the data folder.
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "/profile.db"));
}

// Each run goes on past a level it lost, as one campaign would (at one try, every seed loses
// the first level: its first fight is the lesson's lost one), and the spread counts it as
// tried and not won.
TEST(CampaignProcess, SeveralRunsGoOnAndTheSpreadCountsTheLevelsPassedOver) {
    TempFolder folder;
    const std::string report = folder.path() + "/runs.json";
    ASSERT_EQ(Play({"--seed", "7", "campaign", "--runs", "2", "--jobs", "2", "--levels", "2",
                    "--retries", "1", "--report", report, "--quiet"}),
              0);
    const Json r = ReadJson(report);
    ASSERT_TRUE(r.is_object());
    ASSERT_EQ(r["runs"].size(), 2u);
    for (const Json& run : r["runs"]) {
        EXPECT_EQ(run["go_on"], true);
        EXPECT_EQ(run["gave_up"], false);
        EXPECT_EQ(run["levels"].size(), 2u);
    }
    EXPECT_EQ(r["runs"][0]["passed_over"][0], 1);
    EXPECT_EQ(r["runs"][1]["passed_over"][0], 1);
    ASSERT_EQ(r["spread"].size(), 2u);
    EXPECT_EQ(r["spread"][0], Json::parse(R"({"level": 0, "shown": 1, "runs": 2, "wins": 0,
        "min_tries": 1, "median_tries": 1, "max_tries": 1, "passed_over": 2})"));
    EXPECT_EQ(r["spread"][1]["runs"], 2);
}

// Going on and stopping at a loss cannot both be asked: refused before the profile is touched.
TEST(CampaignProcess, GoingOnAndStoppingAtALossTogetherAreRefused) {
    TempFolder folder;
    EXPECT_EQ(
        Play({"campaign", "--data-dir", folder.path(), "--go-on", "--stop-at-loss", "--quiet"}), 2);
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "/profile.db"));
}

// --stop-at-loss reaches each run: at one try, each seed's run ends at the first level, lost;
// at two, each wins it and plays the second.
TEST(CampaignProcess, SeveralRunsStopAtALossWhenAsked) {
    TempFolder folder;
    const std::string report = folder.path() + "/runs.json";
    ASSERT_EQ(Play({"--seed", "7", "campaign", "--runs", "2", "--jobs", "2", "--levels", "2",
                    "--retries", "1", "--stop-at-loss", "--report", report, "--quiet"}),
              0);
    const Json r = ReadJson(report);
    ASSERT_TRUE(r.is_object());
    ASSERT_EQ(r["runs"].size(), 2u);
    for (const Json& run : r["runs"]) {
        EXPECT_EQ(run["go_on"], false);
        EXPECT_EQ(run["gave_up"], true);
        EXPECT_EQ(run["levels"].size(), 1u);
    }
    EXPECT_EQ(r["spread"].size(), 1u);

    ASSERT_EQ(Play({"--seed", "7", "campaign", "--runs", "2", "--jobs", "2", "--levels", "2",
                    "--retries", "2", "--stop-at-loss", "--report", report, "--quiet"}),
              0);
    const Json twice = ReadJson(report);
    ASSERT_TRUE(twice.is_object());
    for (const Json& run : twice["runs"]) {
        EXPECT_EQ(run["gave_up"], false);
        EXPECT_EQ(run["levels"].size(), 2u);
    }
    ASSERT_EQ(twice["spread"].size(), 2u);
    EXPECT_EQ(twice["spread"][1]["runs"], 2);
}

// The sim through the shell, bounded: a refusal that regressed into a read of a pipe or a
// device would otherwise hang or play on. Status 124 is the bound running out.
struct Shell {
    int status = -1;
    std::string err;
};
Shell RunBounded(const std::string& arguments, const std::string& before = "") {
    TempFolder scratch;
    const std::string err = scratch.File("err"), status = scratch.File("status");
    // Standard error through a pipe, which a file-size limit of `before` does not cut short.
    const std::string command = "{ " + before + "timeout 60 '" + std::string(MF_SIM_PATH) + "' " +
                                arguments + " </dev/null >/dev/null; echo $? >'" + status +
                                "'; } 2>&1 | cat >'" + err + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    auto read = [](const std::string& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    Shell ran;
    ran.status = std::atoi(read(status).c_str());
    ran.err = read(err);
    return ran;
}

// lstat's file type at `path`, 0 for nothing.
mode_t TypeAt(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? (status.st_mode & S_IFMT) : 0;
}

// Every output of the campaign is a regular file or nothing: a pipe, a device, a folder or a
// link at its path is refused before anything is played, and left as it was.
TEST(CampaignProcess, AnOutputPathWhereNoRegularFileStandsIsRefusedBeforePlaying) {
    TempFolder folder;
    struct Node {
        std::string name;
        std::string reason;
        bool made;
    };
    const std::string kept = folder.File("kept.json");
    std::ofstream(kept) << "kept";
    const Node nodes[] = {
        {"fifo", "is a pipe (FIFO), not a regular file",
         ::mkfifo(folder.File("fifo").c_str(), 0644) == 0},
        // Character devices as /dev/zero and /dev/full are (need root to make).
        {"zero", "is a device, not a regular file",
         ::mknod(folder.File("zero").c_str(), S_IFCHR | 0644, makedev(1, 5)) == 0},
        {"full", "is a device, not a regular file",
         ::mknod(folder.File("full").c_str(), S_IFCHR | 0644, makedev(1, 7)) == 0},
        {"folder", "is a folder, not a file",
         std::filesystem::create_directory(folder.File("folder"))},
        {"link", "is a symbolic link", ::symlink(kept.c_str(), folder.File("link").c_str()) == 0},
    };
    int devices = 0;
    for (const Node& node : nodes) {
        if (!node.made) continue;
        const std::string path = folder.File(node.name);
        const mode_t type = TypeAt(path);
        devices += type == S_IFCHR;
        for (const char* option : {"--report", "--chart", "--script"}) {
            const std::string arguments =
                std::string("--seed 7 campaign --memory --quiet --levels 1 ") + option + " '" +
                path + "'";
            SCOPED_TRACE(arguments);
            const Shell ran = RunBounded(arguments);
            EXPECT_EQ(ran.status, 2) << ran.err;
            EXPECT_NE(ran.err.find(std::string(option) + " " + path + ": " + node.reason),
                      std::string::npos)
                << ran.err;
            EXPECT_EQ(ran.err.find("scene 0 loads"), std::string::npos) << "played first";
            EXPECT_EQ(TypeAt(path), type) << "replaced";
        }
    }
    // The chart beside a report: a pipe where it would go stops the run the same way.
    ASSERT_EQ(::mkfifo(folder.File("r.svg").c_str(), 0644), 0);
    const Shell ran = RunBounded("--seed 7 campaign --memory --quiet --levels 1 --report '" +
                                 folder.File("r.json") + "'");
    EXPECT_EQ(ran.status, 2) << ran.err;
    EXPECT_NE(ran.err.find("the chart " + folder.File("r.svg") + ": is a pipe"), std::string::npos)
        << ran.err;
    EXPECT_EQ(TypeAt(folder.File("r.json")), 0u);
    EXPECT_EQ(TypeAt(folder.File("r.svg")), static_cast<mode_t>(S_IFIFO));
    std::ifstream in(kept);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "kept") << "written through the link";
    if (devices == 0)
        GTEST_SKIP() << "no device nodes (they need root): pipes, folders, links only";
}

// A report or a script that cannot be written (a file-size limit standing for a full disk)
// says so and fails the run: it is never passed off as written.
TEST(CampaignProcess, AReportOrScriptThatCannotBeWrittenFailsTheRunWithTheReason) {
    TempFolder folder;
    const std::string report = folder.File("r.json"), script = folder.File("bot.txt");
    const std::pair<std::string, std::string> cases[] = {
        {"--report '" + report + "' --chart '" + folder.File("c.svg") + "'",
         "cannot write " + report},
        {"--script '" + script + "'", "the script: cannot write " + script},
    };
    for (const auto& [option, message] : cases) {
        SCOPED_TRACE(option);
        // Past 64 bytes a write fails with EFBIG (SIGXFSZ ignored, as the shell passes it on).
        const Shell ran = RunBounded("--seed 7 campaign --memory --quiet --levels 1 " + option,
                                     "trap '' XFSZ; prlimit --fsize=64 ");
        EXPECT_NE(ran.status, 0) << ran.err;
        EXPECT_NE(ran.status, 124) << "the bound ran out";
        EXPECT_NE(ran.err.find(message), std::string::npos) << ran.err;
    }
}

// The script the command writes is the bot's whole play, the stored level written past a
// lost level included: the runner plays it from a fresh profile to the profile the campaign
// left.
TEST(CampaignProcess, ItsScriptReplaysToTheProfileItsReportEndsOn) {
    const std::vector<std::string> cases[] = {
        {"--seed", "3", "campaign", "--ads", "watch", "--levels", "4"},
        {"--seed", "7", "campaign", "--retries", "1", "--levels", "3"},
    };
    for (std::vector<std::string> args : cases) {
        SCOPED_TRACE(args[1]);
        TempFolder folder;
        const std::string report = folder.path() + "/r.json";
        const std::string script = folder.path() + "/bot.txt";
        for (std::string word :
             {"--memory", "--report", report.c_str(), "--script", script.c_str(), "--quiet"})
            args.push_back(std::move(word));
        ASSERT_EQ(Play(args), 0);
        const Json r = ReadJson(report);
        ASSERT_TRUE(r.is_object());
        std::ofstream(script, std::ios::app) << "dump\n";
        const std::string command =
            std::string(MF_SIM_PATH) + " run " + script + " --memory 2>/dev/null | tail -n 1";
        std::string last;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[4096];
            while (std::fgets(buffer, sizeof buffer, pipe)) last += buffer;
            EXPECT_EQ(pclose(pipe), 0);
        }
        const Json dump = Json::parse(last, nullptr, false);
        ASSERT_TRUE(dump.is_object()) << last.substr(0, 200);
        EXPECT_EQ(dump["profile"]["level_unlock"].get<int>(),
                  r["levels_won"].get<int>() + static_cast<int>(r["passed_over"].size()));
        EXPECT_EQ(dump["profile"]["coin"].get<int>(), r["levels"].back()["coins_held"].get<int>());
    }
}

}  // namespace
}  // namespace mf
