// `mergefield-sim campaign` as designers run it: a process on a profile folder, its report
// beside it, killed and started again, several runs at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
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

TEST(CampaignProcess, AKilledCampaignGoesOnFromTheStoredLevelWithItsReport) {
    TempFolder folder;
    const std::string report = folder.path() + "/r.json";
    const pid_t pid = Start(
        {"--seed", "7", "campaign", "--data-dir", folder.path(), "--report", report, "--quiet"});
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
    // The report is written before the profile moves on: the profile holds every level the
    // report says was won but perhaps the last, which is then played again.
    const int won = before["levels_won"].get<int>();
    EXPECT_GE(at_kill.level, won - 1);
    EXPECT_LE(at_kill.level, won);

    ASSERT_EQ(Play({"--seed", "7", "campaign", "--data-dir", folder.path(), "--levels", "1",
                    "--report", report, "--quiet"}),
              0);
    const Json after = ReadJson(report);
    ASSERT_TRUE(after.is_object());
    EXPECT_EQ(after["first_level"].get<int>(), at_kill.level);
    // The levels played before the kill are kept, then the one played now.
    ASSERT_EQ(after["levels"].size(), static_cast<std::size_t>(at_kill.level) + 1);
    for (int i = 0; i < at_kill.level; ++i)
        EXPECT_EQ(after["levels"][i], before["levels"][i]) << "level " << i + 1;
    EXPECT_EQ(after["levels"].back()["level"].get<int>(), at_kill.level);
    const Stored now = ReadProfile(folder.path());
    EXPECT_EQ(now.coin, after["levels"].back()["coins_held"].get<int>());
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

// The script the command writes is the bot's whole play: the runner plays it from a fresh
// profile to the profile the campaign left.
TEST(CampaignProcess, ItsScriptReplaysToTheProfileItsReportEndsOn) {
    TempFolder folder;
    const std::string report = folder.path() + "/r.json";
    const std::string script = folder.path() + "/bot.txt";
    ASSERT_EQ(Play({"--seed", "3", "campaign", "--memory", "--ads", "watch", "--levels", "4",
                    "--report", report, "--script", script, "--quiet"}),
              0);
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
    EXPECT_EQ(dump["profile"]["level_unlock"].get<int>(), r["levels_won"].get<int>());
    EXPECT_EQ(dump["profile"]["coin"].get<int>(), r["levels"].back()["coins_held"].get<int>());
}

}  // namespace
}  // namespace mf
