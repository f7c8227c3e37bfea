#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/game_host.h"
#include "platform/key_value_store.h"
#include "tools/campaign/campaign_report.h"

namespace mf {

// `mergefield-sim campaign`: the campaign bot plays level after level from the stored profile
// and reports how it went (see docs/campaign.md).
class CampaignCommand {
public:
    // Registers the subcommand on `app`; the object must outlive the parse.
    explicit CampaignCommand(CLI::App& app);

    bool requested() const { return command_->parsed(); }
    bool memory() const { return memory_; }
    // Several runs are played by child processes, each with a profile of its own in memory.
    bool parallel() const { return runs_ > 1; }

    // Before anything is played: refuses an output path (--report, its chart, --script) where
    // anything but a regular file stands, and reads the report a campaign goes on from. False
    // with the message (the path and the reason); the program exits 2.
    bool CheckFiles(std::string& error);

    // One campaign in this host, on this profile. The exit status: 0 when every level asked
    // for was played (won or given up), 1 when the profile could not be saved, 3 when the
    // game could not be played on.
    int Run(GameHost& host, KeyValueStore& store, bool persistent, uint64_t seed) const;
    // `--runs N` campaigns in child processes of `program`, `--jobs J` at a time, seeds from
    // `seed` on; `forwarded` are the program's options every child gets too.
    int RunParallel(const std::string& program, uint64_t seed,
                    const std::vector<std::string>& forwarded) const;

private:
    // Writes the report, its chart and (for a report on disk) keeps them current.
    bool WriteReport(const CampaignReport& report, std::string& error) const;
    std::string ChartPath() const;
    // The campaign itself; the bot's lines go to `script` when it is given.
    int Play(GameHost& host, KeyValueStore& store, bool persistent, uint64_t seed,
             std::string* script) const;

    CLI::App* command_;
    int32_t levels_ = 0;  // 0: every level
    int32_t retries_ = 3;
    std::string ads_ = "skip";
    // The player model that plays; this build has only the one bot.
    std::string player_ = "sensible";
    double ad_fill_ = 0.9;
    int32_t video_units_ = 2;
    std::string report_;
    std::string chart_;
    std::string script_;
    // The text of the --report file found by CheckFiles, empty when there was none.
    std::string earlier_report_;
    int32_t runs_ = 1;
    int32_t jobs_ = 1;
    bool memory_ = false;
    bool quiet_ = false;
    // Past a level lost within the retries: move the stored level on and play the next.
    bool go_on_ = false;
    bool stop_at_loss_ = false;
    // Past a lost level unless --stop-at-loss: every level gets its row.
    bool GoesOn() const { return !stop_at_loss_; }
};

}  // namespace mf
