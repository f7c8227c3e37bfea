/*
 * Searches for stat and level tables that bring the campaign close to a target, by starting
 * `program` as child processes and judging the reports they write. The constructor only binds the
 * options, so the command line must be parsed before Run. For each pair of growth factors Run
 * settles one level after another, carrying every seat's profile from the chosen trial to the next
 * level. The candidate with the lowest penalty is then played as whole campaigns and possibly
 * weakened, and those runs, not the search's, fill the final report. Data passes to and from the
 * children through files in one temporary folder.
 */
#include "tools/tune/tune_command.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <sstream>

#include "tools/campaign/campaign_files.h"
#include "tools/campaign/report_json.h"
#include "tools/scenario/number_options.h"
#include "tools/tune/tune_report.h"
#include "tools/tune/tune_tables.h"
#include "tools/tune/tune_target.h"

// POSIX leaves this declaration to the program; the children inherit the environment through it.
extern char** environ;

namespace mf {

namespace fs = std::filesystem;

namespace {

// Exit codes of Run besides 0. This one means that the tables were written but miss the target,
// unlike the two below, which end the work early.
constexpr int kNotMet = 4;
constexpr int kBadInput = 2;
constexpr int kCannotPlay = 3;

// An empty file is a success with empty text: copying from the buffer marks a failure on `all`,
// not on `in`, and it is `in` that is tested.
bool ReadText(const fs::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return static_cast<bool>(in) || in.eof();
}

// Puts the path in front of the reason that ReplaceWhole left in `error`.
bool WriteText(const fs::path& path, const std::string& text, std::string& error) {
    if (campaign_files::ReplaceWhole(path.string(), text, error)) return true;
    error = "cannot write " + path.string() + ": " + error;
    return false;
}

// One campaign of a child process, and what it reported.
struct ChildRun {
    // The arguments after the program's name, which RunChildren puts in front.
    std::vector<std::string> args;
    // Written by the child as JSON and parsed into `result` once it exits with 0.
    fs::path report;
    // Receives the child's standard error, which is quoted if the run fails.
    fs::path errors;
    CampaignReport result;
};

// Every run, `jobs` at a time; false with the first failure said (the run's command and what
// it wrote on standard error).
bool RunChildren(const std::string& program, std::vector<ChildRun>& runs, int jobs,
                 std::string& error) {
    // Maps a process to its index in `runs`: children end in any order, but each result must land
    // in its own run, since callers find results by position.
    std::map<pid_t, size_t> running;
    size_t next = 0, done = 0;
    bool failed = false;
    while (done < runs.size()) {
        // Tops up to `jobs` children. After a failure no more are started, but the outer loop
        // still waits for those already running.
        while (!failed && next < runs.size() && static_cast<int>(running.size()) < jobs) {
            ChildRun& run = runs[next];
            // posix_spawn wants writable strings and a null at the end, so the arguments are
            // copied and kept alive until the call returns.
            std::vector<std::string> args{program};
            args.insert(args.end(), run.args.begin(), run.args.end());
            std::vector<char*> argv;
            for (std::string& arg : args) argv.push_back(arg.data());
            argv.push_back(nullptr);
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            // The child's output is dropped, so that parallel runs do not mix theirs into this
            // command's.
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, run.errors.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
            pid_t pid = 0;
            // Returns the error number itself instead of setting errno. PATH is not searched, so
            // `program` has to be a path.
            const int spawned =
                posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
            posix_spawn_file_actions_destroy(&actions);
            if (spawned != 0) {
                error = "cannot start " + program + ": " + std::strerror(spawned);
                failed = true;
                break;
            }
            running[pid] = next++;
        }
        // Happens when a start failed with no other child left; waitpid would then have nothing to
        // wait for.
        if (running.empty()) break;
        int status = 0;
        // Waits for any child of this process; one that was not started here is skipped below.
        const pid_t pid = ::waitpid(-1, &status, 0);
        if (pid < 0) {
            // An interrupting signal is not a failure: the loop comes round and waits again.
            if (errno == EINTR) continue;
            error = std::string("waiting for a campaign: ") + std::strerror(errno);
            return false;
        }
        auto found = running.find(pid);
        if (found == running.end()) continue;
        ChildRun& run = runs[found->second];
        running.erase(found);
        ++done;
        std::string text, why;
        // Keeps the first failure's message; later children are only reaped.
        if (failed) continue;
        // The order matters: the report is read only after a clean exit and parsed only if it was
        // read, so `why` stays empty unless parsing was reached.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !ReadText(run.report, text) ||
            !ParseReport(text, run.result, why)) {
            std::string said;
            ReadText(run.errors, said);
            std::string command;
            for (const std::string& arg : run.args) command += " " + arg;
            error = "a campaign failed (" + program + command + ")" +
                    (said.empty() ? std::string() : ": " + said) + (why.empty() ? "" : why);
            failed = true;
        }
    }
    return !failed;
}

// A content folder with these two tables and every other file of `from` linked in.
bool MakeContent(const fs::path& dir, const fs::path& from, const StatTables& stats,
                 const LevelTable& levels, std::string& error) {
    std::error_code code;
    fs::create_directories(dir, code);
    if (code) {
        error = "cannot make " + dir.string() + ": " + code.message();
        return false;
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(from, code)) {
        const std::string name = entry.path().filename().string();
        // These names must stay free for the tables written at the end.
        if (name == "stats.json" || name == "levels.json") continue;
        // Absolute, because a relative link would be resolved from the new folder, not from the
        // current one.
        fs::create_symlink(fs::absolute(entry.path()), dir / name, code);
        if (code) {
            error = "cannot link " + (dir / name).string() + ": " + code.message();
            return false;
        }
    }
    return WriteText(dir / "stats.json", StatsJson(stats), error) &&
           WriteText(dir / "levels.json", LevelsJson(levels), error);
}

// One player model on one seed: where its profile stands before the level being tuned.
struct Seat {
    // Index into the target's players.
    size_t player = 0;
    uint64_t seed = 1;
    // A profile folder that trials copy and never play in, so that every rung starts from the same
    // state.
    fs::path state;
};

// The options before `campaign` go to the program and those after it to the subcommand. Callers
// append more at the end, so their additions also follow `campaign`.
std::vector<std::string> CampaignArgs(uint64_t seed, int fps, const fs::path& content,
                                      const PlayerSetup& player, const fs::path& report) {
    return {"--seed",        std::to_string(seed),
            "--fps",         std::to_string(fps),
            "--content-dir", content.string(),
            "campaign",      "--quiet",
            "--retries",     std::to_string(player.retries),
            "--ads",         player.ads,
            "--player",      player.model,
            "--report",      report.string()};
}

// Short text for a line-up, highest evolution first because the key holds it negated. Two entries
// of evolution 2 with animal_type 0 and one of evolution 0 with animal_type 1 give "2a3 1h1": the
// count, the kind, then evolution plus one.
std::string Describe(const LineUp& line_up) {
    std::map<std::pair<int32_t, int32_t>, int> counts;
    for (const EnemyEntry& e : line_up) ++counts[{-e.evolution, e.animal_type}];
    std::string text;
    for (const auto& [key, count] : counts)
        text += (text.empty() ? "" : " ") + std::to_string(count) + (key.second ? "h" : "a") +
                std::to_string(1 - key.first);
    return text;
}

}  // namespace

// The options write straight into the members, so this object must outlive the parsing of `app`,
// and the values the members start with are the defaults shown in the help.
TuneCommand::TuneCommand(CLI::App& app) {
    command_ = app.add_subcommand(
        "tune",
        "search the stat and level tables toward a target file, playing the campaign on "
        "several seeds in child processes, and write the best tables with a report and chart");
    command_->add_option("--target", target_, "the target file (JSON, see docs/campaign.md)")
        ->required();
    command_
        ->add_option("--out", out_,
                     "folder for stats.json, levels.json, report.json and report.svg")
        ->required();
    // At least one seed, so that each player has a report to judge.
    command_->add_option("--seeds", seeds_, "seeds per candidate, from --seed on")
        ->check(WholeNumberOption<int32_t>(1, 64))
        ->capture_default_str();
    // At least 1, or RunChildren could never start a child.
    command_->add_option("--jobs", jobs_, "campaigns played at once")
        ->check(WholeNumberOption<int32_t>(1, 256))
        ->capture_default_str();
    command_
        ->add_option("--repairs", repairs_,
                     "times the first level a whole campaign misses is played one rung weaker")
        ->check(WholeNumberOption<int32_t>(0, 1000))
        ->capture_default_str();
    command_->add_flag("--quiet", quiet_, "no progress lines and no table");
}

// Checks all inputs before the first campaign is played, then searches, replays and writes. The
// output files are written only at the end, so a failure before that leaves earlier results in the
// folder as they were.
int TuneCommand::Run(const std::string& program, uint64_t seed, int fps,
                     const std::string& content_dir) const {
    const auto started = std::chrono::steady_clock::now();
    auto say = [](const std::string& message) {
        std::cerr << "mergefield-sim: tune: " << message << "\n";
    };
    std::string text, error;
    if (!ReadText(target_, text)) {
        say("--target " + target_ + ": cannot read it");
        return kBadInput;
    }
    TuneTarget target;
    if (!ParseTarget(text, target, error)) {
        say("--target " + target_ + ": " + error);
        return kBadInput;
    }
    StatTables base_stats;
    LevelTable shipped;
    const fs::path content(content_dir);
    // ReadText sets no `error`, so an empty one here means that the file could not be read, and a
    // filled one that its contents were refused.
    if (!ReadText(content / "stats.json", text) || !ReadStats(text, base_stats, error)) {
        say((content / "stats.json").string() + ": " + (error.empty() ? "cannot read it" : error));
        return kBadInput;
    }
    if (target.stats) {
        // The target's own shape: the search starts from it whatever the content holds, so
        // that a rerun from the shipped tables finds the same ones.
        const StatShape& shape = *target.stats;
        auto row = [](double damage, double hp) {
            return StatRow{static_cast<int32_t>(std::llround(damage)),
                           static_cast<int32_t>(std::llround(hp))};
        };
        base_stats = ShapedStats(row(shape.animal_damage, shape.animal_hp),
                                 row(shape.human_damage, shape.human_hp), shape.growth);
    }
    if (!ReadText(content / "levels.json", text) || !ReadLevels(text, shipped, error)) {
        say((content / "levels.json").string() + ": " + (error.empty() ? "cannot read it" : error));
        return kBadInput;
    }
    // The search and the repairs index the table by level up to this count.
    if (target.levels > static_cast<int32_t>(shipped.enemies.size())) {
        say("--target " + target_ + ": levels: " + std::to_string(target.levels) +
            ", but the level table has " + std::to_string(shipped.enemies.size()));
        return kBadInput;
    }
    std::error_code code;
    if (fs::exists(out_, code) && !fs::is_directory(out_, code)) {
        say("--out " + out_ + ": not a folder");
        return kBadInput;
    }
    fs::create_directories(out_, code);
    if (code) {
        say("--out " + out_ + ": " + code.message());
        return kBadInput;
    }
    // The process id keeps tunes running side by side apart. A folder left by an earlier process
    // with the same id is removed first, or its profiles and reports would mix with the new ones.
    const fs::path work =
        fs::temp_directory_path(code) / ("mergefield-tune-" + std::to_string(::getpid()));
    fs::remove_all(work, code);
    fs::create_directories(work, code);
    if (code) {
        say("cannot make " + work.string() + ": " + code.message());
        return kCannotPlay;
    }
    // Removes the working folder on every return below, failures included. The children's error
    // files go with it, which is why RunChildren copies their text into its message.
    struct Cleanup {
        fs::path dir;
        ~Cleanup() {
            std::error_code ignored;
            fs::remove_all(dir, ignored);
        }
    } cleanup{work};

    // Consecutive seeds: 7 with three seeds gives 7, 8 and 9. All players and candidates share
    // them, so candidates are compared on the same seeds.
    std::vector<uint64_t> seeds;
    for (int32_t i = 0; i < seeds_; ++i) seeds.push_back(seed + static_cast<uint64_t>(i));
    int64_t child_runs = 0;

    // The stats: each kind's growth from tier to tier, as a multiplier on the table's own.
    // For each, the levels one after another: every line-up of the level's ladder is played
    // from the profiles the seeds reached at the end of the level before, and the one nearest
    // the target stays; its profiles are where the next level starts.
    double best_total = std::numeric_limits<double>::infinity();
    StatTables best_stats;
    LevelTable best_levels;
    double best_animal = 1, best_human = 1;
    std::vector<SearchStep> best_steps;
    int candidate = 0;
    // Every pair of factors is tried, so three values make nine candidates. Each starts again from
    // `base_stats` and the shipped levels, and nothing is carried over from the candidate before.
    for (double animal : target.stat_growth)
        for (double human : target.stat_growth) {
            const StatTables stats = GrowStats(base_stats, animal, human);
            LevelTable levels = shipped;
            const fs::path root = work / ("stats-" + std::to_string(candidate++));
            std::vector<Seat> seats;
            for (size_t p = 0; p < target.players.size(); ++p)
                for (uint64_t s : seeds) {
                    // Players outside, seeds inside. The folder starts empty, which stands for a
                    // fresh profile.
                    Seat seat{p, s, root / "start" / ("seat-" + std::to_string(seats.size()))};
                    fs::create_directories(seat.state, code);
                    seats.push_back(seat);
                }
            double total = 0;
            std::vector<SearchStep> steps;
            // The folder that holds the seats' current profiles, to be deleted once the next level
            // has taken its copies.
            fs::path previous = root / "start";
            for (int32_t k = 0; k < target.levels; ++k) {
                // Bands count levels from 1, `k` from 0. A level that no band covers keeps its
                // shipped line-up but is still played, as a ladder of one, because the profiles
                // have to pass through it.
                bool wanted = false;
                for (const TargetBand& band : target.bands) wanted |= band.Covers(k + 1);
                std::vector<LineUp> ladder =
                    wanted ? LineUpLadder(k) : std::vector<LineUp>{levels.enemies[k]};
                // Compares with the line-up just chosen for the level before, not the shipped one,
                // as `levels` is updated on the way.
                if (wanted && k > 0 && k + 1 > LevelNewEnemy().back())
                    ladder = WithoutRepeat(std::move(ladder), levels.enemies[k - 1]);
                const fs::path level_dir = root / ("level-" + std::to_string(k + 1));
                std::vector<ChildRun> runs;
                for (size_t i = 0; i < ladder.size(); ++i) {
                    const fs::path dir = level_dir / std::to_string(i);
                    // Only level `k` differs between trials; the levels before it already hold the
                    // chosen line-ups.
                    LevelTable tried = levels;
                    tried.enemies[k] = ladder[i];
                    if (!MakeContent(dir / "content", content, stats, tried, error)) {
                        say(error);
                        return kCannotPlay;
                    }
                    for (size_t j = 0; j < seats.size(); ++j) {
                        const fs::path state = dir / ("seat-" + std::to_string(j));
                        fs::copy(seats[j].state, state, fs::copy_options::recursive, code);
                        if (code) {
                            say("cannot copy " + seats[j].state.string() + ": " + code.message());
                            return kCannotPlay;
                        }
                        ChildRun run;
                        run.report = dir / ("seat-" + std::to_string(j) + ".json");
                        run.errors = dir / ("seat-" + std::to_string(j) + ".err");
                        run.args = CampaignArgs(seats[j].seed, fps, dir / "content",
                                                target.players[seats[j].player], run.report);
                        // One level only, continued from the copied profile.
                        run.args.insert(run.args.end(),
                                        {"--data-dir", state.string(), "--levels", "1"});
                        // Queued rung by rung, seat by seat, so rung i and seat j are at i * seats
                        // + j: with 10 seats, rung 2 and seat 3 are run 23. The judging below
                        // depends on this order.
                        runs.push_back(std::move(run));
                    }
                }
                if (!RunChildren(program, runs, jobs_, error)) {
                    say(error);
                    return kCannotPlay;
                }
                child_runs += static_cast<int64_t>(runs.size());
                size_t chosen = 0;
                // Infinite, so that the first rung with a finite penalty replaces it.
                Verdict chosen_verdict{std::numeric_limits<double>::infinity(), 0};
                for (size_t i = 0; i < ladder.size(); ++i) {
                    // Adds up over all players, so one line-up has to suit them together. Reports
                    // are grouped by player first, because a spread is taken over the seeds of a
                    // single player.
                    Verdict sum;
                    for (size_t p = 0; p < target.players.size(); ++p) {
                        std::vector<CampaignReport> reports;
                        for (size_t j = 0; j < seats.size(); ++j)
                            if (seats[j].player == p)
                                reports.push_back(runs[i * seats.size() + j].result);
                        for (const LevelSpreadFigures& row : SpreadOverSeeds(reports)) {
                            if (row.level != k) continue;
                            const Verdict v = Judge(row, target.bands, target.players[p]);
                            sum.penalty += v.penalty;
                            sum.centre += v.centre;
                        }
                    }
                    // The penalty decides, and `centre` only breaks ties: 0.5 with 0.2 beats 0.5
                    // with 0.3. The margin of 1e-9 keeps rounding from deciding, and on a full tie
                    // the earlier rung stays.
                    if (sum.penalty < chosen_verdict.penalty - 1e-9 ||
                        (std::abs(sum.penalty - chosen_verdict.penalty) <= 1e-9 &&
                         sum.centre < chosen_verdict.centre - 1e-9)) {
                        chosen = i;
                        chosen_verdict = sum;
                    }
                }
                levels.enemies[k] = ladder[chosen];
                // The seats move to the profiles of the chosen trial before the folder of the
                // previous level, where they pointed until now, is deleted.
                for (size_t j = 0; j < seats.size(); ++j)
                    seats[j].state =
                        level_dir / std::to_string(chosen) / ("seat-" + std::to_string(j));
                fs::remove_all(previous, code);
                previous = level_dir;
                total += chosen_verdict.penalty;
                steps.push_back({k, Describe(ladder[chosen]), static_cast<int32_t>(ladder.size()),
                                 chosen_verdict.penalty});
                // Worse than a whole candidate already is: the rest of its levels cannot help.
                if (total > best_total + 1e-9) break;
                if (!quiet_)
                    std::fprintf(stderr,
                                 "tune: growth %.3g/%.3g level %d: %s (%zu tried), off by %.2f\n",
                                 animal, human, k + 1, Describe(ladder[chosen]).c_str(),
                                 ladder.size(), chosen_verdict.penalty);
            }
            // The candidate now lives on only in memory; deleting its folder keeps disk use to one
            // candidate at a time.
            fs::remove_all(root, code);
            // A tie keeps the earlier pair of factors. A candidate broken off above has a partial
            // total, but that already exceeds the best one and cannot win here.
            if (total < best_total - 1e-9) {
                best_total = total;
                best_stats = stats;
                best_levels = levels;
                best_animal = animal;
                best_human = human;
                best_steps = steps;
            }
        }

    // The result is what whole campaigns on the best tables do, from fresh profiles. The
    // search's one-level runs start each level with the seed's random numbers afresh, so a
    // line-up on the edge of a band can tip over in a whole campaign; with --repairs, the
    // first level a whole campaign misses is played one rung weaker, and the whole campaigns
    // again, up to that many times. A level misses where a
    // seed never won it, or needed more tries than a band's `tries_at_most`.
    std::vector<ChildRun> runs;
    std::vector<std::string> repairs;
    // Levels given up as impossible to weaken; without this the search for a miss would find the
    // same one again each round.
    std::vector<bool> cannot_weaken(static_cast<size_t>(target.levels), false);
    // Each round plays before it decides, so when the loop ends `runs` always belongs to the final
    // tables. With 0 repairs there is exactly one round. A round that only gives up a level counts
    // too.
    for (int32_t round = 0;; ++round) {
        const fs::path final_dir = work / ("final-" + std::to_string(round));
        const fs::path final_content = final_dir / "content";
        if (!MakeContent(final_content, content, best_stats, best_levels, error)) {
            say(error);
            return kCannotPlay;
        }
        runs.clear();
        for (const PlayerSetup& player : target.players)
            for (uint64_t s : seeds) {
                ChildRun run;
                const std::string name = player.name + "-" + std::to_string(s);
                run.report = final_dir / (name + ".json");
                run.errors = final_dir / (name + ".err");
                run.args = CampaignArgs(s, fps, final_content, player, run.report);
                // No profile folder is passed here, unlike in the search, and all the levels are
                // played in one go.
                run.args.insert(run.args.end(),
                                {"--memory", "--levels", std::to_string(target.levels)});
                runs.push_back(std::move(run));
            }
        if (!RunChildren(program, runs, jobs_, error)) {
            say(error);
            return kCannotPlay;
        }
        child_runs += static_cast<int64_t>(runs.size());
        if (round >= repairs_) break;
        // The first level a seed did not win within its bands' tries.
        int32_t missed = -1;
        // Runs were queued player by player, so with 5 seeds player 2 has runs 10 to 14.
        for (size_t p = 0; p < target.players.size(); ++p) {
            std::vector<CampaignReport> reports;
            for (size_t s = 0; s < seeds.size(); ++s)
                reports.push_back(runs[p * seeds.size() + s].result);
            for (const LevelSpreadFigures& row : SpreadOverSeeds(reports)) {
                if (row.level < 0 || row.level >= target.levels ||
                    cannot_weaken[static_cast<size_t>(row.level)])
                    continue;
                // The strictest band applies: limits of 3 and 5 tries give 3. Without a limit it
                // stays infinite, and only a level not won counts as a miss.
                double most = std::numeric_limits<double>::infinity();
                bool judged = false;
                for (const TargetBand& band : target.bands)
                    if (band.player == target.players[p].name && band.Covers(row.level + 1)) {
                        judged = true;
                        if (band.tries_at_most)
                            most = std::min(most, static_cast<double>(*band.tries_at_most));
                    }
                if (!judged) continue;
                // Across all players the lowest missed level is kept, and only that one is changed
                // in a round.
                if ((row.wins < row.runs || row.tries.max > most) &&
                    (missed < 0 || row.level < missed))
                    missed = row.level;
            }
        }
        if (missed < 0) break;
        const std::vector<LineUp> ladder = LineUpLadder(missed);
        const LineUp& now = best_levels.enemies[static_cast<size_t>(missed)];
        // The ladder's size stands for "not on the ladder".
        size_t at = ladder.size();
        for (size_t i = 0; i < ladder.size(); ++i)
            if (SameLineUp(ladder[i], now)) at = i;
        // One rung down, past any that would repeat a neighbour once every tier is in.
        auto repeats = [&](const LineUp& line_up) {
            // Up to this level repeats are allowed, as in the search.
            if (missed + 1 <= LevelNewEnemy().back()) return false;
            const auto& levels = best_levels.enemies;
            return (missed > 0 && SameLineUp(line_up, levels[static_cast<size_t>(missed) - 1])) ||
                   (static_cast<size_t>(missed) + 1 < levels.size() &&
                    SameLineUp(line_up, levels[static_cast<size_t>(missed) + 1]));
        };
        // Steps down past repeats: from rung 4, if rung 3 equals a neighbour's line-up, rung 2 is
        // tried. The test for 0 comes before the decrement, since the index is unsigned.
        size_t weaker = at;
        while (weaker > 0 && weaker <= ladder.size()) {
            --weaker;
            if (!repeats(ladder[weaker])) break;
        }
        // No weaker choice exists: the line-up is not on the ladder, it is already the lowest
        // rung, or every rung below repeats a neighbour.
        if (at == ladder.size() || weaker >= at || repeats(ladder[weaker])) {
            cannot_weaken[static_cast<size_t>(missed)] = true;
            continue;
        }
        // Built before the assignment below, because `now` refers to the very entry that is
        // replaced.
        const std::string change = "level " + std::to_string(missed + 1) + ": " + Describe(now) +
                                   " -> " + Describe(ladder[weaker]);
        if (!quiet_) std::fprintf(stderr, "tune: repair %s\n", change.c_str());
        repairs.push_back(change);
        best_levels.enemies[static_cast<size_t>(missed)] = ladder[weaker];
    }

    TuneResult result;
    result.target_path = target_;
    result.seeds = seeds;
    result.target = target;
    result.animal_growth = best_animal;
    result.human_growth = best_human;
    // Taken from the last round's runs, with the same grouping as in the repair loop.
    for (size_t p = 0; p < target.players.size(); ++p) {
        std::vector<CampaignReport> reports;
        for (size_t s = 0; s < seeds.size(); ++s)
            reports.push_back(runs[p * seeds.size() + s].result);
        result.players.push_back({target.players[p], SpreadOverSeeds(reports)});
    }
    LevelTable tuned;
    // Only the tuned levels are checked, while the levels.json written below also keeps the
    // shipped levels after them.
    tuned.names.assign(best_levels.names.begin(), best_levels.names.begin() + target.levels);
    tuned.enemies.assign(best_levels.enemies.begin(), best_levels.enemies.begin() + target.levels);
    result.table_problem = CheckLineUps(tuned);
    result.search = best_steps;
    result.repairs = repairs;
    result.child_runs = child_runs;
    // Measured before writing, since the report carries this figure.
    result.wall_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    const fs::path out(out_);
    // Stops at the first failure, so files earlier in this order may already be new while later
    // ones are not.
    if (!WriteText(out / "stats.json", StatsJson(best_stats), error) ||
        !WriteText(out / "levels.json", LevelsJson(best_levels), error) ||
        !WriteText(out / "report.json", TuneReportJson(result), error) ||
        !WriteText(out / "report.svg", TuneChart(result), error)) {
        say(error);
        return kCannotPlay;
    }
    // A problem in the tables misses the target by itself, even if every level lies within its
    // bands.
    bool met = result.table_problem.empty();
    for (const TunedPlayer& player : result.players)
        for (const LevelSpreadFigures& level : player.levels)
            met &= Judge(level, target.bands, player.setup).met();
    // Quiet mode drops the table and summary; the files and the exit code stay the same.
    if (!quiet_) {
        std::printf("%-10s %5s %11s %6s %13s %13s %s\n", "player", "level", "tries", "lost",
                    "battle s", "coins held", "target");
        for (const TunedPlayer& player : result.players)
            for (const LevelSpreadFigures& l : player.levels)
                std::printf("%-10s %5d %3.0f/%3.1f/%-3.0f %5.0f%% %4.1f/%4.1f/%-4.1f %13.0f %s\n",
                            player.setup.name.c_str(), l.level + 1, l.tries.min, l.tries.median,
                            l.tries.max, l.lost_share * 100, l.battle_seconds.min,
                            l.battle_seconds.median, l.battle_seconds.max, l.coins_held.median,
                            Judge(l, target.bands, player.setup).met() ? "met" : "missed");
        std::printf("stat growth animal %.3g human %.3g; %lld campaigns in %.1f s; target %s\n",
                    best_animal, best_human, static_cast<long long>(child_runs),
                    result.wall_seconds, met ? "met" : "not met");
        if (!result.table_problem.empty())
            std::printf("tables: %s\n", result.table_problem.c_str());
    }
    return met ? 0 : kNotMet;
}

}  // namespace mf
