// A level played through the scenario runner on a data folder: bought by a rewarded video,
// lost, and started again. What it asks of the ads, what it counts, and what it leaves behind,
// none of which may hold the build's SDK key; the ad unit ids appear only as the unit of an
// ad-revenue event.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "services/ad_build_settings.h"
#include "tests/support/temp_folder.h"

namespace mf {
namespace {

using Json = nlohmann::json;

// Binary mode keeps the bytes as they were written, which the search for secrets needs. A file
// that cannot be opened reads as an empty string.
std::string ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct SimRun {
    // Stays -1 until the command has run.
    int status = -1;
    std::vector<Json> dumps;
    std::string out, err;
};

// Runs the simulator as a separate process and gathers what it printed. The name keeps the script
// and output files of one run apart from those of another, while passing the same data_dir again
// is what carries the saved game from one launch to the next.
SimRun PlayScript(const test::TempFolder& work, const std::string& name, const std::string& script,
                  const std::string& data_dir) {
    // The stream is a temporary, closed at the end of this statement, so the script is complete on
    // disk before the command reads it.
    std::ofstream(work.File(name + ".txt")) << script;
    const std::string command = std::string(MF_SIM_PATH) + " run " + work.File(name + ".txt") +
                                " --data-dir " + data_dir + " > " + work.File(name + ".out") +
                                " 2> " + work.File(name + ".err");
    SimRun run;
    // Returns once the process has ended, so both output files are finished when they are read.
    run.status = std::system(command.c_str());
    run.out = ReadWhole(work.File(name + ".out"));
    run.err = ReadWhole(work.File(name + ".err"));
    std::istringstream lines(run.out);
    // One dump per non-empty line. A line that is not JSON becomes a discarded value instead of
    // throwing, and still counts, so the checks on the number of dumps notice stray output.
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) run.dumps.push_back(Json::parse(line, nullptr, false));
    return run;
}

// The text without the units the ad-revenue events name, where the unit ids belong.
std::string WithoutReportedUnits(std::string text) {
    for (std::string_view id : {ad_build::kInterstitialAdUnitId, ad_build::kRewardedAdUnitId,
                                ad_build::kBannerAdUnitId}) {
        const std::string field = "\"ad_unit_name\":\"" + std::string(id) + "\"";
        for (std::size_t at = text.find(field); at != std::string::npos; at = text.find(field))
            text.erase(at, field.size());
    }
    return text;
}

// A setting's whereabouts, without its value in the message.
void ExpectNoSecrets(const std::string& text, const std::string& where) {
    const std::string rest = WithoutReportedUnits(text);
    const std::string_view settings[] = {ad_build::kMaxSdkKey, ad_build::kInterstitialAdUnitId,
                                         ad_build::kRewardedAdUnitId, ad_build::kBannerAdUnitId};
    const char* names[] = {"the SDK key", "the interstitial unit", "the rewarded unit",
                           "the banner unit"};
    for (std::size_t i = 0; i < std::size(settings); ++i) {
        if (settings[i].empty()) continue;
        // The key nowhere at all; a unit only as the unit of an ad-revenue event.
        const std::string& searched = i == 0 ? text : rest;
        EXPECT_EQ(searched.find(settings[i]), std::string::npos) << names[i] << " is in " << where;
    }
}

TEST(AdScenario, AVideoBoughtUnitALostBattleAndARelaunchAskCountAndKeepNoSecret) {
    test::TempFolder work("mf_ads");
    const std::string data = work.File("data");
    std::filesystem::create_directory(data);
    const SimRun first =
        PlayScript(work, "first",
                   "store int coin 300\n"
                   "store int level_unlock 6\n"
                   "store string current_team "
                   "{\"positions\":[{\"type\":0,\"evolution\":0,\"index_pos\":2}]}\n"
                   "frames 3\n"
                   "ad rewarded complete\n"
                   "click buy_animal_ads\n"
                   "frames 2\n"
                   "dump\n"
                   "ad rewarded complete\n"  // never asked for: dropped here
                   "dump\n"
                   "click btn_start\n"
                   "until lose\n"
                   "dump\n",
                   data);
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(first.dumps.size(), 3u) << first.out;
    const Json& bought = first.dumps[0];
    EXPECT_EQ(bought["ads"], Json::parse(R"([{"kind":"rewarded","where":"buy_animal_start"}])"));
    EXPECT_EQ(bought["hook"], Json::parse(R"([
        {"event":"tovari_game_ad_opened_rewarded_video","key":"level","value":"6"},
        {"event":"tovari_game_ad_show","key":"level","value":"6"},
        {"event":"tovari_game_ad_completed_rewarded_video","key":"level","value":"6"}])"));
    EXPECT_EQ(bought["level"]["allies"].size(), 2u);
    EXPECT_EQ(bought["profile"]["ads_count"], 1);
    EXPECT_EQ(bought["profile"]["first_open"], 1);
    EXPECT_EQ(bought["profile"]["coin"], 300) << "a video costs no coins";
    EXPECT_NE(first.err.find("dropped at the dump"), std::string::npos) << first.err;
    const Json& lost = first.dumps[2];
    EXPECT_EQ(lost["level"]["winstatus"], "lose");
    // The interface's start-up asks for the banner (at 2 seconds, again at 4 and 8 while it
    // is not up); nothing else.
    for (const Json& request : lost["ads"])
        EXPECT_EQ(request["kind"], "banner") << "the battle asked for " << request;

    // The next launch: counted once more, the stale outcome gone, the bought unit kept.
    const SimRun second = PlayScript(work, "second",
                                     "frames 3\n"
                                     "click buy_human_ads\n"
                                     "frames 2\n"
                                     "dump\n",
                                     data);
    ASSERT_EQ(second.status, 0) << second.err;
    ASSERT_EQ(second.dumps.size(), 1u) << second.out;
    const Json& again = second.dumps[0];
    EXPECT_EQ(again["profile"]["first_open"], 2);
    EXPECT_EQ(again["profile"]["ads_count"], 2);
    EXPECT_EQ(again["level"]["allies"].size(), 2u) << "an unscripted video pays nothing";
    EXPECT_EQ(again["ui"]["toast"]["text"], "Try again");
    EXPECT_NE(second.err.find("no outcome scripted"), std::string::npos) << second.err;

    // The rewarded video paid: its revenue event names the unit by the build's id.
    bool reported = false;
    for (const Json& event : bought["analytics"])
        if (event["event"] == "ad_impression" &&
            event["params"]["ad_unit_name"] == std::string(ad_build::kRewardedAdUnitId))
            reported = true;
    EXPECT_TRUE(reported) << bought["analytics"];

    for (const SimRun* run : {&first, &second}) {
        ExpectNoSecrets(run->out, "a dump");
        ExpectNoSecrets(run->err, "the log");
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data))
        if (entry.is_regular_file())
            ExpectNoSecrets(ReadWhole(entry.path()), entry.path().filename().string());
}

}  // namespace
}  // namespace mf
