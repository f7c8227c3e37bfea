// The real mergefield-sim killed with SIGKILL in the middle of play, at random moments and at
// chosen writes of its profile: what is left on disk is always a profile the game committed,
// and the game goes on from it.
//
// The states the game commits come from a reference run of the same play in this process, on
// a store that records its whole content after every commit (the play is deterministic for a
// seed). A killed profile must equal one of them.
//
// Short form by default. MF_KILL_LONG=1 kills many more times over more levels (scripts/soak);
// MF_KILL_SEED=N repeats the kill points of a run that printed that seed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "board/tutorial.h"
#include "data/player_profile.h"
#include "data/team_text.h"
#include "engine/cached_store.h"
#include "engine/headless_host.h"
#include "engine/profile_store.h"
#include "engine/store_backend.h"
#include "scene/game_scene.h"
#include "scene/scene_content.h"
#include "tests/support/child_process.h"
#include "tests/support/fresh_process.h"
#include "tests/support/temp_folder.h"
#include "tools/campaign/campaign_command.h"
#include "tools/scenario/scenario_runner.h"

namespace mf {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using test::TempFolder;
using Clock = std::chrono::steady_clock;

bool LongForm() {
    const char* value = std::getenv("MF_KILL_LONG");
    return value != nullptr && *value != '\0' && std::string(value) != "0";
}

// The seed of the kill points: MF_KILL_SEED, or a new one each run, printed either way.
uint64_t KillSeed(const char* what) {
    uint64_t seed = 0;
    if (const char* value = std::getenv("MF_KILL_SEED"); value != nullptr && *value != '\0')
        seed = std::strtoull(value, nullptr, 10);
    else
        seed = std::random_device{}();
    std::cout << what << ": kill seed " << seed << " (MF_KILL_SEED=" << seed << " repeats it)\n";
    return seed;
}

// ---- the profile as one comparable text

using Rows = std::map<std::string, KeyValueStore::Entry, std::less<>>;

std::string StateText(const Rows& rows) {
    std::string text;
    for (const auto& [key, entry] : rows) {
        text += key;
        text += entry.is_int ? " = " + std::to_string(entry.int_value)
                             : " = \"" + entry.string_value + "\"";
        text += "\n";
    }
    return text;
}

Rows RowsOf(const KeyValueStore& store) {
    Rows rows;
    for (const KeyValueStore::Entry& entry : store.Entries()) rows[entry.key] = entry;
    return rows;
}

// Every state the profile passes through on disk, in order: the fresh profile, then the
// whole content after each commit.
class RecordingBackend final : public StoreBackend {
public:
    explicit RecordingBackend(std::vector<Rows>& states) : states_(states) {
        states_.push_back(rows_);
    }
    bool Write(std::span<const KeyValueStore::Entry* const> changes, std::string&) override {
        for (const KeyValueStore::Entry* entry : changes) rows_[entry->key] = *entry;
        states_.push_back(rows_);
        return true;
    }

private:
    std::vector<Rows>& states_;
    Rows rows_;
};

struct Reference {
    std::vector<Rows> states;
    std::map<std::string, std::size_t> index;  // state text -> its first commit

    void Index() {
        for (std::size_t i = 0; i < states.size(); ++i) index.emplace(StateText(states[i]), i);
    }
    // The commit that left this state, or -1 when the game never committed it.
    long Find(const Rows& rows) const {
        auto it = index.find(StateText(rows));
        return it == index.end() ? -1 : static_cast<long>(it->second);
    }
};

int32_t IntOf(const Rows& rows, std::string_view key, int32_t default_value = 0) {
    auto it = rows.find(key);
    return it != rows.end() && it->second.is_int ? it->second.int_value : default_value;
}

std::string TeamOf(const Rows& rows) {
    auto it = rows.find(std::string_view("current_team"));
    return it != rows.end() && !it->second.is_int ? it->second.string_value : "";
}

std::size_t UnitsOf(const Rows& rows) {
    return TeamText::Parse(TeamOf(rows)).team.positions.size();
}

// What every committed state must hold, and what must hold from one commit to the next: the
// saved team is whole, coins only go down in the commit that adds the unit they paid for, and
// the level never goes back.
void CheckCommittedStates(const Reference& reference) {
    for (std::size_t i = 0; i < reference.states.size(); ++i) {
        const Rows& state = reference.states[i];
        SCOPED_TRACE("commit " + std::to_string(i) + ":\n" + StateText(state));
        const std::string team = TeamOf(state);
        if (!team.empty()) {
            EXPECT_EQ(TeamText::Parse(team).outcome, TeamText::Outcome::Exact);
        }
        if (i == 0) continue;
        const Rows& before = reference.states[i - 1];
        // The first level's lesson sets the coins for the one human it teaches to buy.
        const bool lesson =
            IntOf(state, "level_unlock") == 0 && IntOf(state, "coin") == Tutorial::kLessonCoins;
        if (IntOf(state, "coin") < IntOf(before, "coin") && !lesson) {
            EXPECT_GT(UnitsOf(state), UnitsOf(before))
                << "coins went down without a unit; the commit before:\n"
                << StateText(before);
        }
        EXPECT_GE(IntOf(state, "level_unlock"), IntOf(before, "level_unlock"));
    }
}

// ---- the reference runs, in this process, built as mergefield-sim's main builds its host

class ReferenceHost {
public:
    ReferenceHost(Reference& reference, uint64_t seed, const std::string& folder)
        : store_({}, std::make_unique<RecordingBackend>(reference.states)) {
        test::FreshProcess();
        fs::create_directories(folder);
        std::string error;
        EXPECT_TRUE(SceneContent::Load(MF_CONTENT_DIR, content_, error)) << error;
        RegisterScenes(scenes_, StartScene::Game);
        host_ = std::make_unique<HeadlessHost>(scenes_, HeadlessOptions{.fps = 60, .seed = seed});
        host_->world().services().Provide<KeyValueStore>(&store_);
        host_->world().services().Provide<SceneContent>(&content_);
        host_->WriteAnalyticsTo(folder);
        host_->KeepMessagingIn(folder);
    }
    ~ReferenceHost() {
        host_.reset();
        test::FreshProcess();
    }
    HeadlessHost& host() { return *host_; }
    CachedStore& store() { return store_; }

private:
    CachedStore store_;
    SceneContent content_;
    SceneRegistry scenes_;
    std::unique_ptr<HeadlessHost> host_;
};

Reference ScriptReference(const std::string& script, const std::string& folder) {
    Reference reference;
    {
        ReferenceHost game(reference, 1, folder);
        std::ostringstream dumps, errors;
        ScenarioRunner runner(game.host(), game.store(), dumps);
        runner.set_saves_must_succeed(true);
        std::ifstream in(script);
        EXPECT_EQ(runner.Run(in, script, errors), 0) << errors.str();
        std::string error;
        EXPECT_TRUE(game.store().Commit(error)) << error;
    }
    reference.Index();
    return reference;
}

// The campaign's words after `campaign`, the same for the reference and the real program.
std::vector<std::string> CampaignWords(int levels) {
    return {"--levels", std::to_string(levels), "--ads", "watch", "--quiet"};
}

Reference CampaignReference(uint64_t seed, int levels, const std::string& folder) {
    Reference reference;
    {
        ReferenceHost game(reference, seed, folder);
        CLI::App app;
        app.fallthrough();
        CampaignCommand command(app);
        std::string line = "campaign";
        for (const std::string& word : CampaignWords(levels)) line += " " + word;
        app.parse(line, false);
        EXPECT_EQ(command.Run(game.host(), game.store(), true, seed), 0);
        std::string error;
        EXPECT_TRUE(game.store().Commit(error)) << error;
    }
    reference.Index();
    return reference;
}

// ---- the real program

// The program with `args`, or `wrapper` (a program and its options) running it.
pid_t Start(std::vector<std::string> args, const std::string& out = "/dev/null",
            std::vector<std::string> wrapper = {}) {
    args.insert(args.begin(), MF_SIM_PATH);
    args.insert(args.begin(), wrapper.begin(), wrapper.end());
    return test::StartProcess(std::move(args), out);
}

int Wait(pid_t pid) {
    return test::WaitForExit(pid);
}

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Where a run is killed: a share of an unkilled run's wall time after its start, or a little
// after the profile's write-ahead log has changed `commits` times (a commit, as the run goes).
struct KillPoint {
    bool by_commit = false;
    double share = 0;  // of the unkilled run's time
    int commits = 0;
    std::chrono::microseconds jitter{0};  // after that commit is seen

    std::string Describe() const {
        return by_commit ? "after commit " + std::to_string(commits) + " + " +
                               std::to_string(jitter.count()) + " us"
                         : "after " + std::to_string(share) + " of the run's time";
    }
};

KillPoint DrawKillPoint(std::mt19937_64& random, int index, std::size_t commits) {
    KillPoint point;
    point.by_commit = index % 2 == 1;
    point.share = std::uniform_real_distribution<double>(0.0, 1.0)(random);
    point.commits = std::uniform_int_distribution<int>(1, static_cast<int>(commits))(random);
    point.jitter = std::chrono::microseconds(
        std::uniform_int_distribution<int>(0, 20000)(random));  // about a frame of work
    return point;
}

std::int64_t ChangeStamp(const std::string& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return -1;
    return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec +
           info.st_size;
}

// The program killed at `point`; its exit status when it ended before that.
int KillAt(std::vector<std::string> args, const std::string& data, const KillPoint& point,
           Clock::duration whole_run) {
    const Clock::time_point start = Clock::now();
    const pid_t pid = Start(std::move(args));
    const auto deadline =
        start + std::chrono::duration_cast<Clock::duration>(whole_run * point.share);
    const std::string wal = data + "/" + ProfileStore::kFileName + "-wal";
    std::int64_t stamp = -1;
    int seen = 0;
    int status = 0;
    for (;;) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        if (point.by_commit) {
            const std::int64_t now = ChangeStamp(wal);
            if (now != stamp && now >= 0) ++seen, stamp = now;
            if (seen >= point.commits) {
                std::this_thread::sleep_for(point.jitter);
                break;
            }
        } else if (Clock::now() >= deadline) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    kill(pid, SIGKILL);
    return Wait(pid);
}

bool HaveStrace() {
    return std::system("strace -V >/dev/null 2>&1") == 0;
}

// The leak checker cannot run under ptrace.
struct NoLeakCheckUnderTrace {
    NoLeakCheckUnderTrace() {
        const char* old = std::getenv("ASAN_OPTIONS");
        saved = old != nullptr ? old : "";
        had = old != nullptr;
        setenv("ASAN_OPTIONS", (saved.empty() ? "" : saved + ":").append("detect_leaks=0").c_str(),
               1);
    }
    ~NoLeakCheckUnderTrace() {
        if (had)
            setenv("ASAN_OPTIONS", saved.c_str(), 1);
        else
            unsetenv("ASAN_OPTIONS");
    }
    std::string saved;
    bool had = false;
};

std::vector<std::string> Traced(const std::string& expression) {
    return {"strace", "-f", "-o", "/dev/null", "-e", expression};
}

// The profile's writes in a whole run of the program (SQLite writes through pwrite64).
int CountWrites(const std::vector<std::string>& args, const std::string& log) {
    EXPECT_EQ(Wait(Start(args, "/dev/null", {"strace", "-f", "-o", log, "-e", "trace=pwrite64"})),
              0);
    std::ifstream in(log);
    int writes = 0;
    for (std::string line; std::getline(in, line);)
        if (line.find("pwrite64(") != std::string::npos) ++writes;
    return writes;
}

// ---- after a kill

struct Killed {
    long commit = -1;  // the reference commit the profile equals
    Rows rows;
};

// Reopens the profile as the game does and finds it among the committed states.
Killed CheckKilledProfile(const std::string& folder, const Reference& reference) {
    Killed killed;
    ProfileStore::Opened opened = ProfileStore::Open(folder);
    EXPECT_TRUE(opened.persistent) << opened.warning;
    if (!opened.persistent) return killed;
    killed.rows = RowsOf(*opened.store);
    const std::string team = TeamOf(killed.rows);
    if (!team.empty()) {
        const TeamText::Parsed parsed = TeamText::Parse(team);
        EXPECT_EQ(parsed.outcome, TeamText::Outcome::Exact) << "a torn team: " << team;
        std::set<int32_t> cells;
        for (const team_position& unit : parsed.team.positions) {
            EXPECT_TRUE(unit.index_pos >= 0 && unit.index_pos < kBoardCellCount) << team;
            EXPECT_TRUE(cells.insert(unit.index_pos).second) << "two units on a cell: " << team;
        }
    }
    killed.commit = reference.Find(killed.rows);
    EXPECT_GE(killed.commit, 0) << "the killed profile is no state the game committed:\n"
                                << StateText(killed.rows);
    return killed;
}

std::string Describe(const std::vector<team_position>& units) {
    std::vector<std::string> words;
    for (const team_position& unit : units)
        words.push_back(std::string(unit.type == animal_type::animal ? "animal" : "human") + " e" +
                        std::to_string(static_cast<int>(unit.evolution) + 1) + " on " +
                        std::to_string(unit.index_pos));
    std::sort(words.begin(), words.end());
    std::string text;
    for (const std::string& word : words) text += word + "; ";
    return text;
}

// Started again on the folder, the game loads the stored level with the stored board.
void CheckGameGoesOn(const std::string& folder, const Killed& killed) {
    const std::string script = folder + "/../restart.txt";
    std::ofstream(script) << "frames 3\ndump\n";
    const std::string out = folder + "/../restart.json";
    ASSERT_EQ(Wait(Start({"run", script, "--data-dir", folder}, out)), 0);
    std::ifstream in(out);
    std::string line;
    std::getline(in, line);
    const Json dump = Json::parse(line, nullptr, false);
    ASSERT_TRUE(dump.is_object()) << line;
    EXPECT_EQ(dump["level"]["index"].get<int>(), IntOf(killed.rows, "level_unlock"));
    std::vector<team_position> shown;
    for (const Json& ally : dump["level"]["allies"]) {
        team_position unit;
        unit.type = ally["kind"] == "animal" ? animal_type::animal : animal_type::human;
        unit.evolution =
            static_cast<evolution>(std::stoi(ally["tier"].get<std::string>().substr(1)) - 1);
        unit.index_pos = ally["grid"].get<int32_t>();
        shown.push_back(unit);
    }
    const std::string team = TeamOf(killed.rows);
    // A fresh profile starts with the free starter unit.
    if (!team.empty()) {
        EXPECT_EQ(Describe(shown), Describe(TeamText::Parse(team).team.positions));
    }
}

struct Tally {
    int kills = 0;           // runs that died of the signal
    int finished = 0;        // runs that ended before their kill point
    long last_commit = 0;    // the latest commit a kill left
    std::set<long> commits;  // the distinct commits kills left
};

void PrintTally(const char* what, const Tally& tally, std::size_t commits) {
    std::cout << what << ": " << tally.kills << " kills survived (" << tally.finished
              << " runs ended first), leaving " << tally.commits.size() << " distinct of "
              << commits << " committed states, the latest commit " << tally.last_commit << "\n";
}

// Kills runs of `args_for(data)` over and over, each at a new kill point, and checks what each
// leaves; `goes_on` then starts the game again on it.
void KillRepeatedly(const char* what,
                    const std::function<std::vector<std::string>(const std::string&)>& args_for,
                    const TempFolder& folder, const Reference& reference, int kills,
                    const std::function<void(int, const std::string&, const Killed&)>& goes_on) {
    // Unkilled, the program ends on the reference's last state, and takes this long.
    const std::string whole = folder.File("whole");
    const Clock::time_point start = Clock::now();
    ASSERT_EQ(Wait(Start(args_for(whole))), 0);
    const Clock::duration whole_run = Clock::now() - start;
    ASSERT_EQ(CheckKilledProfile(whole, reference).commit,
              static_cast<long>(reference.states.size() - 1))
        << "the reference run in this process is not the program's run";
    fs::remove_all(whole);

    std::mt19937_64 random(KillSeed(what));
    Tally tally;
    for (int i = 0; i < kills; ++i) {
        const KillPoint point = DrawKillPoint(random, i, reference.states.size() - 1);
        SCOPED_TRACE("kill " + std::to_string(i) + " " + point.Describe());
        const std::string data = folder.File("kill" + std::to_string(i));
        const int status = KillAt(args_for(data), data, point, whole_run);
        ASSERT_TRUE(status == -SIGKILL || status == 0) << "exit status " << status;
        ++(status == 0 ? tally.finished : tally.kills);
        const Killed killed = CheckKilledProfile(data, reference);
        if (killed.commit < 0) continue;
        tally.commits.insert(killed.commit);
        tally.last_commit = std::max(tally.last_commit, killed.commit);
        goes_on(i, data, killed);
        fs::remove_all(data);
    }
    PrintTally(what, tally, reference.states.size());
    EXPECT_GT(tally.commits.size(), 1u) << "every kill left the same state";
}

struct CampaignPlan {
    uint64_t seed = 7;
    int levels = 2;
};

CampaignPlan Plan() {
    return LongForm() ? CampaignPlan{7, 8} : CampaignPlan{7, 3};
}

std::vector<std::string> CampaignArgs(const CampaignPlan& plan, const std::string& data,
                                      int levels) {
    return Concat({"--seed", std::to_string(plan.seed), "campaign", "--data-dir", data},
                  CampaignWords(levels));
}

// Started again on a killed folder, the campaign goes on from the stored level and wins it.
void CheckCampaignGoesOn(const CampaignPlan& plan, const std::string& data, const Killed& killed) {
    ASSERT_EQ(Wait(Start(CampaignArgs(plan, data, 1))), 0);
    ProfileStore::Opened opened = ProfileStore::Open(data);
    ASSERT_TRUE(opened.persistent) << opened.warning;
    EXPECT_GT(PlayerProfile(*opened.store).level_unlock(), IntOf(killed.rows, "level_unlock"))
        << "the campaign did not go on from level " << IntOf(killed.rows, "level_unlock") + 1;
}

// ---- the tests

// The first five levels of a fresh profile played from a script, killed at random points:
// each killed profile is one the script's play committed, and the game reloads it.
TEST(KillTest, AScriptedPlayKilledAtRandomPointsLeavesACommittedProfile) {
    TempFolder folder("mf_kill");
    ASSERT_FALSE(folder.path().empty());
    const std::string script = std::string(MF_FIXTURES_DIR) + "/scripts/first_five_levels.txt";
    const Reference reference = ScriptReference(script, folder.File("reference"));
    ASSERT_GT(reference.states.size(), 10u);
    CheckCommittedStates(reference);
    KillRepeatedly(
        "scripted play",
        [&](const std::string& data) {
            return std::vector<std::string>{"run", script, "--data-dir", data};
        },
        folder, reference, LongForm() ? 60 : 12,
        [](int i, const std::string& data, const Killed& killed) {
            // Every few kills the campaign bot plays on from there; the others reload the game.
            if (i % 4 == 0)
                CheckCampaignGoesOn(Plan(), data, killed);
            else
                CheckGameGoesOn(data, killed);
        });
}

// The campaign bot killed at random moments, then at chosen writes of its profile.
class CampaignKill : public testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new TempFolder("mf_kill_campaign");
        reference_ = new Reference(
            CampaignReference(Plan().seed, Plan().levels, folder_->File("reference")));
    }
    static void TearDownTestSuite() {
        delete reference_;
        delete folder_;
    }
    static TempFolder* folder_;
    static Reference* reference_;
};
TempFolder* CampaignKill::folder_ = nullptr;
Reference* CampaignKill::reference_ = nullptr;

TEST_F(CampaignKill, KilledAtRandomPointsItLeavesACommittedProfileAndGoesOn) {
    const CampaignPlan plan = Plan();
    const Reference& reference = *reference_;
    ASSERT_GT(reference.states.size(), 10u);
    CheckCommittedStates(reference);

    KillRepeatedly(
        "campaign", [&](const std::string& data) { return CampaignArgs(plan, data, plan.levels); },
        *folder_, reference, LongForm() ? 60 : 12,
        [&](int i, const std::string& data, const Killed& killed) {
            // Every few kills the campaign itself goes on; the others reload the game once.
            if (i % 3 == 0)
                CheckCampaignGoesOn(plan, data, killed);
            else
                CheckGameGoesOn(data, killed);
        });
}

// Killed by strace at its Nth write to the profile, for N spread over the whole campaign.
TEST_F(CampaignKill, KilledAtChosenWritesItLeavesACommittedProfile) {
    ASSERT_TRUE(HaveStrace()) << "strace is missing: run scripts/setup";
    NoLeakCheckUnderTrace no_leak_check;
    const CampaignPlan plan = Plan();
    const Reference& reference = *reference_;
    const int writes = CountWrites(CampaignArgs(plan, folder_->File("counted"), plan.levels),
                                   folder_->File("writes.log"));
    ASSERT_GT(writes, 10);

    // One write drawn from each of `points` equal stretches of the run's writes.
    const int points = LongForm() ? 40 : 8;
    std::mt19937_64 random(KillSeed("campaign writes"));
    std::set<int> chosen;
    for (int i = 0; i < points; ++i) {
        const int from = 1 + writes * i / points, to = std::max(from, writes * (i + 1) / points);
        chosen.insert(std::uniform_int_distribution<int>(from, to)(random));
    }
    Tally tally;
    for (const int write : chosen) {
        SCOPED_TRACE("killed at write " + std::to_string(write) + " of " + std::to_string(writes));
        const std::string data = folder_->File("write" + std::to_string(write));
        const int status =
            Wait(Start(CampaignArgs(plan, data, plan.levels), "/dev/null",
                       Traced("inject=pwrite64:signal=SIGKILL:when=" + std::to_string(write))));
        // strace reports the traced program's death by the signal it died of.
        if (status != 0) ++tally.kills;
        const Killed killed = CheckKilledProfile(data, reference);
        if (killed.commit < 0) continue;
        tally.commits.insert(killed.commit);
        tally.last_commit = std::max(tally.last_commit, killed.commit);
        CheckGameGoesOn(data, killed);
        fs::remove_all(data);
    }
    std::cout << "campaign writes: " << chosen.size() << " of " << writes
              << " writes injected with SIGKILL\n";
    PrintTally("campaign writes", tally, reference.states.size());
    EXPECT_EQ(tally.kills, static_cast<int>(chosen.size()));
    EXPECT_GT(tally.commits.size(), 1u) << "every kill left the same state";
}

}  // namespace
}  // namespace mf
