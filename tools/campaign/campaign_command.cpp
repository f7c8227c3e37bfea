/*
 * Defines the campaign subcommand's options and plays the bot's levels, either in this process or
 * as a set of child processes. Run wraps Play, which drives one CampaignBot level by level,
 * gathers the records in a CampaignReport and rewrites the report and chart as it goes.
 * RunParallel starts the program again once per run, gives each child its own seed and report
 * file, then reads those reports back into one summary. CheckFiles has to come before Run, because
 * it fills earlier_report_, which Play continues from.
 */
#include "tools/campaign/campaign_command.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <system_error>

#include "scene/game_scene.h"
#include "tools/campaign/campaign_bot.h"
#include "tools/campaign/campaign_files.h"
#include "tools/campaign/progress_bar.h"
#include "tools/campaign/report_chart.h"
#include "tools/campaign/report_json.h"
#include "tools/campaign/report_table.h"
#include "tools/scenario/number_options.h"
#include "tools/scenario/scenario_runner.h"

// Handed to posix_spawn so that the child runs get this process's environment.
extern char** environ;

namespace mf {
namespace {

constexpr int kCannotSave = 1;
// Also the status when a report or script cannot be written, or when a child run fails.
constexpr int kCannotPlay = 3;

// Whole or not at all: a campaign killed while it writes leaves the last whole report.
bool WriteFile(const std::string& path, const std::string& text, std::string& error) {
    if (campaign_files::ReplaceWhole(path, text, error)) return true;
    error = "cannot write " + path + ": " + error;
    return false;
}

// Streams nobody reads: the bot's runner dumps nothing, and its lines go to the script file.
class NullBuffer final : public std::streambuf {
protected:
    // With no buffer set, each character written arrives here. Returning it counts as success;
    // returning EOF would put the stream in a failed state.
    int overflow(int c) override { return c; }
};

}  // namespace

CampaignCommand::CampaignCommand(CLI::App& app) {
    command_ = app.add_subcommand(
        "campaign",
        "a bot plays the campaign from the stored level, as a player would, and reports each "
        "level's tries, battle time, coins and tiers");
    // 0, the default, stands for no limit; Play then takes every level left.
    command_->add_option("--levels", levels_, "levels to play (default: every level left)")
        ->check(WholeNumberOption<int32_t>(0));
    command_->add_option("--retries", retries_, "tries per level before the bot gives up")
        ->check(WholeNumberOption<int>(1, 1000))
        ->capture_default_str();
    command_->add_option("--ads", ads_, "take the rewarded offers (watch) or refuse them (skip)")
        ->check(CLI::IsMember({"watch", "skip"}))
        ->capture_default_str();
    command_->add_option("--player", player_, "the player model that plays (this build: sensible)")
        ->check(CLI::Validator(
            [](const std::string& name) {
                // CLI11 takes an empty string from a validator as acceptance and anything else as
                // the error message.
                return name == "sensible"
                           ? std::string()
                           : "unknown player model '" + name + "': this build has only 'sensible'";
            },
            "NAME"))
        ->capture_default_str();
    command_->add_option("--ad-fill", ad_fill_, "share of the videos the network fills, 0 to 1")
        ->check(DecimalOption(0.0, 1.0))
        ->capture_default_str();
    command_
        ->add_option("--video-units", video_units_,
                     "free-unit videos the bot watches per try at most, with --ads watch")
        ->check(WholeNumberOption<int>(0, 1000))
        ->capture_default_str();
    command_->add_option("--report", report_,
                         "write the report as JSON to this file, after every level (and the "
                         "chart beside it, FILE with .svg)");
    command_->add_option("--chart", chart_, "write the chart to this SVG file instead");
    command_->add_option("--script", script_,
                         "write the bot's play as a script; from a fresh profile, "
                         "`mergefield-sim run FILE --memory` plays it again");
    command_->add_option("--runs", runs_, "campaigns to play, each with its own seed")
        ->check(WholeNumberOption<int>(1, 10000))
        ->capture_default_str();
    command_->add_option("--jobs", jobs_, "processes that play runs at once")
        ->check(WholeNumberOption<int>(1, 256))
        ->capture_default_str();
    command_->add_flag("--memory", memory_,
                       "keep the profile in memory; the data folder is untouched");
    command_->add_flag("--quiet", quiet_, "print no table and no progress bar");
    auto* go_on = command_->add_flag(
        "--go-on", go_on_,
        "after a level the bot gave up on, move the stored level past it and play on, so "
        "that every level gets its row (the default)");
    // GoesOn reads this flag alone, so giving neither flag plays on past a loss; giving both is a
    // parse error.
    command_
        ->add_flag("--stop-at-loss", stop_at_loss_,
                   "end the campaign at the first level the bot gives up on, as a player "
                   "would have to stop there")
        ->excludes(go_on);
}

std::string CampaignCommand::ChartPath() const {
    if (!chart_.empty()) return chart_;
    if (report_.empty()) return {};
    return std::filesystem::path(report_).replace_extension(".svg").string();
}

bool CampaignCommand::CheckFiles(std::string& error) {
    const std::pair<const char*, std::string> outputs[] = {
        {"--report", report_},
        {chart_.empty() ? "the chart" : "--chart", ChartPath()},
        {"--script", script_}};
    // Outputs not asked for have an empty path and are skipped. The first path refused ends the
    // check, and its message names the option, or "the chart" when the path was derived from
    // --report.
    for (const auto& [option, path] : outputs) {
        if (path.empty()) continue;
        if (std::string why = campaign_files::NotWritable(path); !why.empty()) {
            error = std::string(option) + " " + path + ": " + why;
            return false;
        }
    }
    // Several runs write a report of runs; only one campaign goes on from its report.
    if (report_.empty() || parallel()) return true;
    std::string why;
    // ReadReport also returns false for a file that does not exist, but with an empty reason. That
    // is a first campaign on this path, not an error.
    if (!campaign_files::ReadReport(report_, earlier_report_, why) && !why.empty()) {
        error = "--report " + report_ + ": " + why;
        return false;
    }
    return true;
}

// The report goes first, and if it fails the chart is not tried. With neither path set this writes
// nothing and succeeds.
bool CampaignCommand::WriteReport(const CampaignReport& report, std::string& error) const {
    if (!report_.empty() && !WriteFile(report_, ReportJson(report), error)) return false;
    if (const std::string chart = ChartPath(); !chart.empty())
        return WriteFile(chart, ReportChart(report), error);
    return true;
}

int CampaignCommand::Run(GameHost& host, KeyValueStore& store, bool persistent,
                         uint64_t seed) const {
    // The script is written whole at the end, as the report is after each level: a path
    // checked before the play is never written through, and a failed write is said.
    std::string script;
    // Play gets a null script when none was asked for, and then collects no lines. The script is
    // written below even after a failed play, so it holds the lines up to where play stopped.
    const int status = Play(host, store, persistent, seed, script_.empty() ? nullptr : &script);
    if (script_.empty()) return status;
    std::string error;
    if (!WriteFile(script_, script, error)) {
        std::cerr << "mergefield-sim: campaign: the script: " << error << "\n";
        // A failure of the play itself keeps its own status; the script's failure shows only when
        // the play returned 0.
        return status == 0 ? kCannotPlay : status;
    }
    return status;
}

int CampaignCommand::Play(GameHost& host, KeyValueStore& store, bool persistent, uint64_t seed,
                          std::string* script) const {
    NullBuffer nothing;
    std::ostream dumps(&nothing);
    ScenarioRunner runner(host, store, dumps);
    runner.set_saves_must_succeed(persistent);

    if (script)
        *script += "# The campaign bot's play, seed " + std::to_string(seed) + ", ads " + ads_ +
                   "\nseed " + std::to_string(seed) + "\n";
    BotOptions options;
    options.retries = retries_;
    options.watch_ads = ads_ == "watch";
    options.ad_fill = ad_fill_;
    options.video_units = video_units_;
    options.seed = seed;
    if (script)
        options.on_line = [script](const std::string& line) {
            *script += line;
            *script += '\n';
        };
    CampaignBot bot(host, store, runner, options);
    // The first frame boots the scene, which publishes the level count; the script plays it too.
    if (!runner.RunLine("frames 1").empty()) return kCannotPlay;
    // The boot frame went straight to the runner, not through the bot, so on_line never saw it and
    // it is added by hand.
    if (script) *script += "frames 1\n";

    CampaignReport report;
    report.seed = seed;
    report.ads = ads_;
    report.retries = retries_;
    report.go_on = GoesOn();
    report.first_level = bot.stored_level();
    // A campaign started again on its folder goes on with the levels its report holds.
    if (!earlier_report_.empty()) {
        CampaignReport earlier;
        std::string ignored;
        // Only levels below the stored one are kept, since the rest are about to be played again
        // and would appear twice. With levels 0 to 5 in the file and stored level 4, 0 to 3 stay
        // and 4 gets a new record. Text that does not parse is passed over, and the report starts
        // empty.
        if (ParseReport(earlier_report_, earlier, ignored))
            for (const LevelRecord& level : earlier.levels)
                if (level.level < report.first_level) report.levels.push_back(level);
    }
    const int32_t count = bot.level_count();
    // Levels count from 0, so with 10 levels and stored level 7 three are left: --levels 5 plays 3
    // and --levels 2 plays 2. The max keeps a stored level past the end from giving a negative
    // count.
    const int32_t left = std::max(0, count - report.first_level);
    const int32_t to_play = levels_ > 0 ? std::min(levels_, left) : left;

    ProgressBar progress(stderr, to_play);
    const double cpu_start = ProcessCpuSeconds();
    const int64_t frame_start = host.world().time().frame();
    const double time_start = host.world().time().time();
    int status = 0;
    std::string error;
    for (int32_t played = 0; played < to_play; ++played) {
        // Shown counting from 1; widened first so that adding 1 cannot overflow int32_t.
        if (!quiet_)
            progress.Update(played, "level " + std::to_string(int64_t{bot.stored_level()} + 1));
        LevelRecord record;
        // On failure the unfinished record is dropped; the levels already in the report still
        // reach the final write.
        if (!bot.PlayLevel(record, error)) {
            std::cerr << "\nmergefield-sim: campaign: " << error << "\n";
            status = kCannotPlay;
            break;
        }
        // The last level has no next one to go on to: lost, it ends the run.
        record.passed_over = !record.won && GoesOn() && record.level < count - 1;
        report.levels.push_back(record);
        // These totals cover this process's play only; levels carried over from an earlier report
        // add nothing to them.
        report.frames = host.world().time().frame() - frame_start;
        report.game_seconds = host.world().time().time() - time_start;
        report.cpu_seconds = ProcessCpuSeconds() - cpu_start;
        // Leaves before the write below; the write after the loop saves this last record.
        if (!record.won && !record.passed_over) {
            report.gave_up = true;
            break;
        }
        std::string write_error;
        // A failed write here is only printed and play goes on. The status depends on the final
        // write.
        if (!WriteReport(report, write_error))
            std::cerr << "\nmergefield-sim: campaign: " << write_error << "\n";
        // Written before the stored level moves past the lost one, as for a won level: a run
        // killed before the write plays the level again.
        if (record.passed_over && !bot.PassOver(record.level, error)) {
            std::cerr << "\nmergefield-sim: campaign: " << error << "\n";
            // The stored level did not move, and the file just written says it did; the final
            // write replaces it with this value.
            report.levels.back().passed_over = false;
            status = kCannotPlay;
            break;
        }
        // The last level won stays the stored one: there is no level after it.
        if (record.level == count - 1) break;
    }
    if (!quiet_) progress.Finish();
    // A level given up on leaves its end screen up; a won or passed over one has its reload
    // to come.
    if (status == 0 && !report.gave_up && !report.levels.empty() && !bot.WaitForReload(error)) {
        std::cerr << "mergefield-sim: campaign: " << error << "\n";
        status = kCannotPlay;
    }
    // Must come before Play returns, as Run writes the script right after; frames still pending
    // would be lost from it.
    bot.FlushFrames();
    // Taken again because waiting for the reload has stepped more frames since the last level.
    report.frames = host.world().time().frame() - frame_start;
    report.game_seconds = host.world().time().time() - time_start;
    report.cpu_seconds = ProcessCpuSeconds() - cpu_start;
    std::string write_error;
    if (!WriteReport(report, write_error)) {
        std::cerr << "mergefield-sim: campaign: " << write_error << "\n";
        if (status == 0) status = kCannotPlay;
    }
    std::string save_error;
    // A profile kept in memory is never committed. A failed save replaces any earlier status and
    // skips the table.
    if (persistent && !store.Commit(save_error)) {
        std::cerr << "mergefield-sim: cannot save the profile: " << save_error << "\n";
        return kCannotSave;
    }
    if (!quiet_) {
        std::cout << ReportTable(report);
    }
    return status;
}

int CampaignCommand::RunParallel(const std::string& program, uint64_t seed,
                                 const std::vector<std::string>& forwarded) const {
    std::error_code code;
    // The process id in the name keeps campaigns running at the same time out of each other's
    // folders.
    const std::filesystem::path folder = std::filesystem::temp_directory_path(code) /
                                         ("mergefield-campaign-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder, code);
    if (code) {
        std::cerr << "mergefield-sim: campaign: cannot make " << folder << ": " << code.message()
                  << "\n";
        return kCannotPlay;
    }
    struct Child {
        int run;
        std::string report;
    };
    std::map<pid_t, Child> running;
    // Indexed by run, not by order of finishing, so the summary follows the seeds. A slot left
    // empty marks a run that was never collected.
    std::vector<std::string> reports(static_cast<std::size_t>(runs_));
    ProgressBar progress(stderr, runs_);
    int next = 0, done = 0, failed = 0;
    auto start = [&](int run) {
        const std::string report = (folder / ("run-" + std::to_string(run) + ".json")).string();
        std::vector<std::string> args{program};
        args.insert(args.end(), forwarded.begin(), forwarded.end());
        // The seed and the forwarded options belong to the program, so they stand before the
        // subcommand's name. Seed 7 gives run 2 the seed 9. No --runs is passed, so a child plays
        // a single campaign and starts no children itself.
        for (std::string word :
             {std::string("--seed"), std::to_string(seed + static_cast<uint64_t>(run)),
              std::string("campaign"), std::string("--memory"), std::string("--quiet"),
              std::string("--retries"), std::to_string(retries_), std::string("--ads"), ads_,
              std::string("--player"), player_, std::string("--ad-fill"), std::to_string(ad_fill_),
              std::string("--video-units"), std::to_string(video_units_), std::string("--levels"),
              std::to_string(levels_), std::string("--report"), report})
            args.push_back(std::move(word));
        if (stop_at_loss_) args.emplace_back("--stop-at-loss");
        // Pointers are taken only once args is complete; a later push_back could move the strings
        // and leave them dangling. The list must end in a null pointer.
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Only standard output is dropped; a child's error messages still reach the terminal.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const int spawned =
            posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // posix_spawn returns the error number itself, hence strerror(spawned) and not errno.
        if (spawned != 0) {
            std::cerr << "mergefield-sim: campaign: cannot start " << program << ": "
                      << std::strerror(spawned) << "\n";
            return false;
        }
        running[pid] = Child{run, report};
        return true;
    };
    while (done < runs_) {
        // Fills the free slots, then waits below for one exit. With 5 runs and 2 jobs, runs 0 and
        // 1 start together and run 2 starts when either ends.
        while (next < runs_ && static_cast<int>(running.size()) < jobs_) {
            if (!start(next)) return kCannotPlay;
            ++next;
        }
        int wait_status = 0;
        const pid_t pid = ::waitpid(-1, &wait_status, 0);
        if (pid < 0) {
            // An interrupted wait is tried again. Another error ends the loop, and runs not yet
            // collected are counted as failed below through their empty slots.
            if (errno == EINTR) continue;
            break;
        }
        auto child = running.find(pid);
        if (child == running.end()) continue;
        // A run that failed or was killed still has its report read, since a child writes it after
        // each level it goes on from. One run may be counted twice here and below; only zero or
        // not zero matters at the end.
        if (!WIFEXITED(wait_status) || WEXITSTATUS(wait_status) != 0) ++failed;
        reports[static_cast<std::size_t>(child->second.run)] = child->second.report;
        running.erase(child);
        ++done;
        if (!quiet_) progress.Update(done, "runs done");
    }
    if (!quiet_) progress.Finish();

    std::vector<CampaignReport> runs;
    for (const std::string& path : reports) {
        CampaignReport report;
        std::string error, text;
        // The empty path is tested first, so ReadReport is never called without a file name. A
        // missing file leaves the error empty, and the message then gives no reason.
        if (path.empty() || !campaign_files::ReadReport(path, text, error) ||
            !ParseReport(text, report, error)) {
            std::cerr << "mergefield-sim: campaign: a run left no report"
                      << (error.empty() ? "" : ": " + error) << "\n";
            ++failed;
            continue;
        }
        runs.push_back(std::move(report));
    }
    // The reports are in memory by now, so the children's files can go.
    std::filesystem::remove_all(folder, code);
    if (!report_.empty()) {
        std::string error;
        if (!WriteFile(report_, RunsJson(runs), error)) {
            std::cerr << "mergefield-sim: campaign: " << error << "\n";
            return kCannotPlay;
        }
    }
    if (!quiet_) {
        std::cout << SpreadTable(Spread(runs));
        // The last figure is game time over processor time: 600 game seconds in 20 processor
        // seconds print as 30. A run without measured time prints 0 instead of dividing by zero.
        for (const CampaignReport& run : runs)
            std::printf("seed %llu: won %d of %zu levels, %d within 3 tries, %.0f x real time\n",
                        static_cast<unsigned long long>(run.seed), run.levels_won(),
                        run.levels.size(), run.levels_won_within(3),
                        run.cpu_seconds > 0 ? run.game_seconds / run.cpu_seconds : 0.0);
    }
    return failed > 0 ? kCannotPlay : 0;
}

}  // namespace mf
