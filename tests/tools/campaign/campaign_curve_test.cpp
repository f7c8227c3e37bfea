// The shipped tables against the curve content/README.md promises, played by the sensible
// bot without videos on two seeds (scripts/campaign-check plays all three player models on
// eight).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace mf {
namespace {

using Json = nlohmann::json;

TEST(CampaignProcess, TheShippedTablesMeetTheSensibleCurveOnTwoSeeds) {
    test::TempFolder folder;
    const std::string report = folder.path() + "/curve.json";
    ASSERT_EQ(test::WaitForExit(test::StartProcess(
                  {MF_SIM_PATH, "campaign", "--memory", "--quiet", "--player", "sensible", "--ads",
                   "skip", "--retries", "3", "--runs", "2", "--jobs", "2", "--report", report})),
              0);
    std::ifstream in(report);
    std::stringstream text;
    text << in.rdbuf();
    const Json r = Json::parse(text.str(), nullptr, false);
    ASSERT_TRUE(r.is_object() && r.contains("runs")) << text.str().substr(0, 200);
    ASSERT_EQ(r["runs"].size(), 2u);
    int64_t late_tries = 0, late_lost = 0;
    for (const Json& run : r["runs"]) {
        const Json& levels = run["levels"];
        ASSERT_EQ(levels.size(), 50u);
        for (const Json& level : levels) {
            const int shown = level["shown"].get<int>();
            const int tries = level["tries"].get<int>();
            const std::string where =
                "seed " + run["seed"].dump() + " level " + std::to_string(shown);
            EXPECT_TRUE(level["won"].get<bool>()) << where << ": " << level["lacked"];
            if (shown == 1) {
                EXPECT_EQ(tries, 2) << where << ": the first fight is lost once";
            } else if (shown <= 10) {
                EXPECT_EQ(tries, 1) << where;
            }
            EXPECT_LE(tries, 3) << where;
            EXPECT_LT(level["coins_held"].get<int64_t>(), 2147483647) << where;
            EXPECT_LT(level["top_price"].get<int64_t>(), 2147483647) << where;
            EXPECT_LE(level["longest_battle_seconds"].get<double>(), 60) << where;
            if (shown >= 11) {
                late_tries += tries;
                late_lost += tries - (level["won"].get<bool>() ? 1 : 0);
            }
        }
    }
    // From level 11 on, a real challenge: some tries lost, most won. The curve wants 15 to 40 %
    // over eight seeds (scripts/campaign-check); two seeds spread wider (seeds 1 and 2: 14 of
    // 94, where the eight give 70 of 390), so the band here is a little wider.
    ASSERT_GT(late_tries, 0);
    const double share = static_cast<double>(late_lost) / static_cast<double>(late_tries);
    EXPECT_GE(share, 0.10) << late_lost << " of " << late_tries << " tries lost";
    EXPECT_LE(share, 0.45) << late_lost << " of " << late_tries << " tries lost";
}

}  // namespace
}  // namespace mf
