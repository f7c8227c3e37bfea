#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/campaign/campaign_report.h"
#include "tools/tune/tune_target.h"

namespace mf {

struct SpreadFigures {
    double min = 0;
    double median = 0;
    double max = 0;
};

// One level over the seeds of one player model.
struct LevelSpreadFigures {
    int32_t level = 0;  // the index; players see level + 1
    int32_t runs = 0;
    int32_t wins = 0;
    int32_t total_tries = 0;
    SpreadFigures tries;
    // Each seed's battle time per try.
    SpreadFigures battle_seconds;
    SpreadFigures coins_held;
    // Lost tries over all tries.
    double lost_share = 0;
};

// Level by level, over the runs that reached the level; levels in index order.
std::vector<LevelSpreadFigures> SpreadOverSeeds(const std::vector<CampaignReport>& runs);

// How far a level's figures are from what the bands covering it want: 0 when they meet it.
// One try off on one seed costs about 1; `centre` breaks ties between line-ups that meet it
// (how far from the middle of the bands).
struct Verdict {
    double penalty = 0;
    double centre = 0;
    bool met() const { return penalty == 0; }
};
Verdict Judge(const LevelSpreadFigures& level, const std::vector<TargetBand>& bands,
              const PlayerSetup& player);

// What the search chose at one level, from the one-level campaigns it played there.
struct SearchStep {
    int32_t level = 0;    // the index
    std::string line_up;  // e.g. "2a4 1h3": two animals e4, one human e3
    int32_t tried = 0;    // line-ups played
    double penalty = 0;   // the chosen one's, over every player model
};

// The tuner's result, per player model, for the report and the chart.
struct TunedPlayer {
    PlayerSetup setup;
    std::vector<LevelSpreadFigures> levels;
};
struct TuneResult {
    std::string target_path;
    std::vector<uint64_t> seeds;
    TuneTarget target;
    double animal_growth = 1;
    double human_growth = 1;
    std::vector<TunedPlayer> players;
    // The winning stat candidate's choices, level by level.
    std::vector<SearchStep> search;
    // The line-ups weakened after the search, in order, e.g. "level 37: 1a11 1h8 -> 1a11".
    std::vector<std::string> repairs;
    int64_t child_runs = 0;
    double wall_seconds = 0;
    std::string table_problem;  // the schedule or board-space check of the tables written
};
std::string TuneReportJson(const TuneResult& result);
std::string TuneChart(const TuneResult& result);

}  // namespace mf
