#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <sqlite3.h>
#include <nlohmann/json.hpp>

namespace mf {
namespace {

namespace fs = std::filesystem;

// The status stays -1 when the process could not be started or did not exit normally, so it can't
// be mistaken for a status the sim returned.
struct SimRun {
    int status = -1;
    std::string output;  // standard output and standard error together
};

// Builds one shell command and waits for it to end. Since a shell reads the line, arguments may
// hold quotes, redirections and substitutions, and JSON must be put in single quotes. `under` goes
// directly before the program's path, so it has to end in a space.
SimRun Sim(const std::string& arguments, const std::string& under = "") {
    SimRun run;
    std::string command = under + std::string(MF_SIM_PATH) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    std::array<char, 512> buffer;
    while (fgets(buffer.data(), buffer.size(), pipe) != nullptr) run.output += buffer.data();
    // pclose returns a wait status, not an exit code, so it has to be unpacked before tests can
    // compare it with 0, 1 or 2.
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The sim under strace, with one system call made to fail or to kill it. The leak checker
// cannot run under ptrace, so it is off there.
SimRun Traced(const std::string& inject, const std::string& arguments) {
    // The trace itself goes to /dev/null, which keeps the captured output to what the sim prints.
    // The -f option carries the injection into the sim's threads and child processes too.
    return Sim(arguments,
               "ASAN_OPTIONS=detect_leaks=0 strace -f -o /dev/null -e inject=" + inject + " ");
}

// The result is 0 only if the shell ran and strace was found and exited cleanly. Tests assert this
// first, so that an absent tool isn't read as a failure of the sim.
bool HaveStrace() {
    return std::system("strace -V >/dev/null 2>&1") == 0;
}

class SimStartUp : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "mf_sim_XXXXXX").string();
        // mkdtemp writes the folder's final name over the X characters, which is why it's given
        // the string's own writable buffer.
        folder_ = mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string folder_;
};

TEST_F(SimStartUp, AFreshDataFolderGetsAProfileAndSetValuesPrint) {
    std::string data = "--data-dir " + folder_ + "/data";
    // Playing two frames is enough to make the data folder and the profile in it.
    EXPECT_EQ(Sim(data + " --frames 2").status, 0);
    EXPECT_TRUE(fs::exists(folder_ + "/data/profile.db"));
    EXPECT_EQ(Sim(data + " profile set coin 75").status, 0);
    EXPECT_EQ(Sim(data + " profile set current_team '{\"positions\":[]}'").status, 0);
    SimRun shown = Sim(data + " profile");
    EXPECT_EQ(shown.status, 0);
    EXPECT_NE(shown.output.find(R"({"coin":75,"level_unlock":0,"animal_level":1,)"),
              std::string::npos)
        << shown.output;
    // The team is stored as text, not as nested JSON, so its quotes come out escaped when the
    // profile is printed.
    EXPECT_NE(shown.output.find(R"("current_team":"{\"positions\":[]}")"), std::string::npos);
    EXPECT_EQ(Sim(data + " profile set coin ten").status, 2);
    EXPECT_EQ(Sim(data + " profile set no_such_key 1").status, 2);
}

TEST_F(SimStartUp, BadContentStopsWithItsMessageBeforeTheProfileIsTouched) {
    std::string fixture = std::string(MF_FIXTURES_DIR) + "/content_bad_level";
    SimRun run =
        Sim("--data-dir " + folder_ + "/data --content-dir " + fixture + " profile set coin 5");
    EXPECT_EQ(run.status, 2);
    // The whole output is compared, so a second message or a stray log line would fail the test as
    // well.
    EXPECT_EQ(run.output, "mergefield-sim: " + fixture +
                              "/levels.json: levels[12].enemies[3].evolution: 11 is outside "
                              "0..10\n");
    // The command asked for a write, yet not even the folder exists: content is checked before the
    // profile is opened.
    EXPECT_FALSE(fs::exists(folder_ + "/data"));
    EXPECT_EQ(Sim("--content-dir " + folder_ + "/none").status, 2);
}

// A full disk, made by failing every write to the profile's journal: the command-line writes
// say why and exit 1 instead of reporting success, and the stored value stays as it was.
TEST_F(SimStartUp, AWriteThatFailsIsReportedNotPassedOff) {
    ASSERT_TRUE(HaveStrace()) << "strace is missing: run scripts/setup";
    std::string data = "--data-dir " + folder_ + "/data";
    // This run isn't traced, so it stores the 75 that the failing writes below must leave in
    // place.
    ASSERT_EQ(Sim(data + " profile set coin 75").status, 0);
    SimRun set = Traced("pwrite64:error=ENOSPC", data + " profile set coin 80");
    EXPECT_EQ(set.status, 1) << set.output;
    EXPECT_NE(set.output.find("mergefield-sim: cannot save the profile: database or disk is full"),
              std::string::npos)
        << set.output;
    // A run's store line is durable when it ends, or the run stops there with exit 1.
    std::string script = folder_ + "/store.txt";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // script before the sim reads it. The other scripts here rely on the same thing.
    std::ofstream(script) << "frames 3\nstore int coin 90\nframes 2\n";
    SimRun run = Traced("pwrite64:error=ENOSPC", "run " + script + " " + data);
    EXPECT_EQ(run.status, 1) << run.output;
    // The 2 is the script line holding the store command, so the failure is reported where it
    // happened.
    EXPECT_NE(run.output.find(script + ":2: cannot save the profile: database or disk is full"),
              std::string::npos)
        << run.output;
    // A run whose frames cannot be saved plays on, told once, then exits 1 at quit.
    std::string buy = folder_ + "/buy.txt";
    std::ofstream(buy) << "frames 3\nclick buy_animal\nframes 2\ndump\n";
    // The level and the team are stored without tracing, because under the injected error these
    // commands would fail too.
    ASSERT_EQ(Sim(data + " profile set level_unlock 3").status, 0);
    ASSERT_EQ(
        Sim(data +
            R"( profile set current_team '{"positions":[{"type":0,"evolution":0,"index_pos":2}]}')")
            .status,
        0);
    run = Traced("pwrite64:error=ENOSPC", "run " + buy + " " + data);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("progress cannot be saved (database or disk is full)"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("mergefield-sim: cannot save the profile: database or disk is full"),
              std::string::npos)
        << run.output;
    // The dump comes after the purchase, so it shows that the player was told on screen and not
    // just in the log.
    EXPECT_NE(run.output.find(R"("text":"Progress cannot be saved")"), std::string::npos)
        << run.output;
    // After the refused set, the refused store and the purchase that couldn't be saved, the file
    // still holds the first value.
    EXPECT_NE(Sim(data + " profile").output.find(R"({"coin":75,)"), std::string::npos);
}

// Tables with our column names and key flag that are still not ours: the write is refused
// with the reason and exit 1 (never a success whose value reads back as something else), and
// the file is left byte for byte, not switched to WAL.
TEST_F(SimStartUp, AProfileTableThatIsNotExactlyOursIsRefusedUntouched) {
    const char* schemas[] = {
        "CREATE TABLE profile (key INTEGER PRIMARY KEY, value)",
        "CREATE TABLE profile (key TEXT PRIMARY KEY NOT NULL, value REAL NOT NULL) WITHOUT ROWID",
    };
    auto read_all = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    };
    for (const char* schema : schemas) {
        SCOPED_TRACE(schema);
        const std::string data = folder_ + "/" + std::to_string(std::hash<std::string>()(schema));
        fs::create_directories(data);
        const std::string file = data + "/profile.db";
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, schema, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        const std::string before = read_all(file);
        SimRun set = Sim("--data-dir " + data + " profile set coin 500");
        EXPECT_EQ(set.status, 1) << set.output;
        EXPECT_NE(set.output.find("is not a mergefield profile's"), std::string::npos)
            << set.output;
        EXPECT_TRUE(read_all(file) == before) << "the file was changed";
        EXPECT_FALSE(fs::exists(file + "-wal"));
    }
}

// The push topics' record is written through a copy renamed over it. A folder turned
// read-only under the write fails the rename; the reason names the copy only when it is
// really left behind.
TEST_F(SimStartUp, AFailedMessagingWriteNamesThePartialCopyOnlyWhenItIsLeft) {
    ASSERT_TRUE(HaveStrace()) << "strace is missing: run scripts/setup";
    struct Case {
        const char* name;
        const char* fails;  // the calls on the copy that fail with EROFS
        bool left;
    };
    // The writer first unlinks a stale copy (the first unlink on the copy's name), so only a
    // later one stands for the clean-up after the failed rename.
    const char* renames = "rename,renameat,renameat2:error=EROFS";
    const std::string removals =
        std::string(renames) + " -e inject=unlink,unlinkat:error=EROFS:when=2+";
    const Case cases[] = {
        {"the rename and the removal", removals.c_str(), true},
        {"the rename only", renames, false},
    };
    const char* traced = "rename,renameat,renameat2,unlink,unlinkat";
    std::string script = folder_ + "/boot.txt";
    std::ofstream(script) << "frames 30\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string data = folder_ + "/data" + std::to_string(&c - cases);
        const std::string copy = data + "/messaging.json.tmp";
        // Only the calls on the copy are traced, so only they fail.
        SimRun run = Traced(std::string(c.fails) + " -e trace=" + traced + " -P " + copy,
                            "run " + script + " --data-dir " + data);
        EXPECT_EQ(run.status, 0) << run.output;
        // Later writes find the copy left by the first and say so in their own words.
        EXPECT_NE(run.output.find("cannot write " + data + "/messaging.json ("), std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find("Read-only file system"), std::string::npos) << run.output;
        EXPECT_EQ(fs::exists(copy), c.left);
        // The write that fails leaves the copy, and the next one cannot clear it: either
        // reason names the copy, and neither is given when the copy went.
        const bool named = run.output.find("the partial copy " + copy +
                                           " cannot be removed either") != std::string::npos ||
                           run.output.find("cannot remove the stale " + copy) != std::string::npos;
        EXPECT_EQ(named, c.left) << run.output;
    }
}

// A merge replaces two units by one in a single commit: a process killed at any write of
// the run leaves the two units or the merged one, never an empty board.
TEST_F(SimStartUp, AMergeKilledAtAnyWriteLeavesOneWholeTeam) {
    ASSERT_TRUE(HaveStrace()) << "strace is missing: run scripts/setup";
    // Two units of evolution 4 stand at positions 2 and 3. Dragging 2 onto 3 leaves one unit of
    // evolution 5 at position 3, and these two texts are the only teams a reader may find.
    const std::string two = R"({"positions":[{"type":0,"evolution":4,"index_pos":2},)"
                            R"({"type":0,"evolution":4,"index_pos":3}]})";
    const std::string merged = R"({"positions":[{"type":0,"evolution":5,"index_pos":3}]})";
    std::string script = folder_ + "/merge.txt";
    std::ofstream(script) << "frames 3\ndrag 2 3\nframes 1\n";
    bool killed_after_the_merge = false;
    // Each round kills the run one write later than the round before. It uses its own data folder,
    // so a merge stored in one round can't pass for the result of the next.
    for (int write = 1; write <= 16; ++write) {
        SCOPED_TRACE("killed at write " + std::to_string(write));
        std::string data = "--data-dir " + folder_ + "/data" + std::to_string(write);
        ASSERT_EQ(Sim(data + " profile set current_team '" + two + "'").status, 0);
        ASSERT_EQ(Sim(data + " profile set level_unlock 6").status, 0);
        // A nonzero status stands for the kill. If the run makes fewer writes than `write`,
        // nothing is injected and it ends with 0.
        const bool killed = Traced("pwrite64:signal=SIGKILL:when=" + std::to_string(write),
                                   "run " + script + " " + data)
                                .status != 0;
        // This untraced run opens the file the killed process left behind, so it also shows that
        // the profile can still be read.
        SimRun shown = Sim(data + " profile");
        ASSERT_EQ(shown.status, 0) << shown.output;
        nlohmann::json profile = nlohmann::json::parse(shown.output);
        const std::string team = profile["current_team"];
        EXPECT_TRUE(team == two || team == merged) << team;
        // Finding the merged team after a kill proves that the rounds reached past the commit.
        // Without this, the loop would pass even if every kill came before the merge was stored.
        killed_after_the_merge |= killed && team == merged;
    }
    EXPECT_TRUE(killed_after_the_merge) << "no kill fell after the merge's commit";
}

TEST_F(SimStartUp, ProfileSetAndTheRunnersStoreRefuseAWriteForTheSameReason) {
    struct Case {
        const char* type;  // the runner's word for the value's type
        const char* key;
        const char* value;
        const char* reason;
    };
    const Case cases[] = {
        {"int", "coin", "-1", "coin cannot be negative"},
        {"int", "level_unlock", "-1", "level_unlock takes 0 to 49, not -1"},
        {"int", "day_count_from_install", "-2",
         "day_count_from_install takes 0 to 2147483647 (or -1, its default), not -2"},
        {"int", "coin", "ten", "coin takes a 32-bit integer, not \"ten\""},
        {"int", "coins", "5", "\"coins\" is not a key of the profile"},
    };
    std::string data = " --data-dir " + folder_;
    ASSERT_EQ(Sim("profile set coin 40" + data).status, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        SimRun set = Sim(std::string("profile set ") + c.key + " " + c.value + data);
        EXPECT_EQ(set.status, 2);
        EXPECT_NE(set.output.find(std::string("mergefield-sim: ") + c.reason), std::string::npos)
            << set.output;
        std::string script = folder_ + "/script.txt";
        std::ofstream(script) << "store " << c.type << " " << c.key << " " << c.value << "\n";
        SimRun run = Sim("run " + script + data);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.output.find(script + ":1: store: " + c.reason), std::string::npos)
            << run.output;
    }
    EXPECT_NE(Sim("profile" + data).output.find(R"({"coin":40,)"), std::string::npos);
}

TEST_F(SimStartUp, AScriptThatCannotBeReadExitsWithStatusTwoAndSaysWhy) {
    struct Case {
        std::string arguments;
        std::string message;
    };
    const Case cases[] = {
        {"run " + folder_, "mergefield-sim: the script " + folder_ + " is a folder, not a file\n"},
        {"run " + folder_ + "/none.txt", "mergefield-sim: cannot read the script " + folder_ +
                                             "/none.txt (No such file or "
                                             "directory)\n"},
        {"run - < " + folder_, "mergefield-sim: cannot read the script from standard input\n"},
        // Nothing is read from a pipe or a device: one would block, /dev/zero never ends.
        {"run " + folder_ + "/fifo", "mergefield-sim: cannot read the script " + folder_ +
                                         "/fifo (is a pipe (FIFO), not a regular file)\n"},
        {"run " + folder_ + "/big.txt", "mergefield-sim: cannot read the script " + folder_ +
                                            "/big.txt (is larger than 67108864 bytes"},
    };
    ASSERT_EQ(::mkfifo((folder_ + "/fifo").c_str(), 0644), 0);
    // Sparse: 64 MiB and a byte of nothing but a hole.
    std::ofstream(folder_ + "/big.txt").close();
    ASSERT_EQ(::truncate((folder_ + "/big.txt").c_str(), (64 << 20) + 1), 0);
    std::vector<Case> all(std::begin(cases), std::end(cases));
    // A character device as /dev/zero is (making one needs root).
    if (::mknod((folder_ + "/zero").c_str(), S_IFCHR | 0644, makedev(1, 5)) == 0)
        all.push_back(
            {"run " + folder_ + "/zero", "mergefield-sim: cannot read the script " + folder_ +
                                             "/zero (is a device, not a regular file)\n"});
    for (const Case& c : all) {
        SCOPED_TRACE(c.arguments);
        // Bounded: a read of a pipe or a device that regressed would block or never end.
        SimRun run = Sim(c.arguments + " --memory", "timeout 60 ");
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
}

// The program's numbers are read as the scripts read theirs, with the same bounds: a seed the
// `seed` line refuses, or more frames than a `frames` line may step, is refused at start.
TEST_F(SimStartUp, OptionValuesOutsideTheScriptsGrammarOrBoundsExitWithStatusTwo) {
    struct Case {
        std::string arguments;
        std::string message;
    };
    const std::string seed = "--seed: takes one whole number, 0..18446744073709551615, not ";
    const std::string fill = "--ad-fill: takes one finite number, 0 to 1, not ";
    const Case cases[] = {
        {"--seed 18446744073709551616", seed + "'18446744073709551616'"},
        {"--seed -1", seed + "'-1'"},
        {"--seed 0x10", seed + "'0x10'"},
        {"--seed +5", seed + "'+5'"},
        {"--frames 0x10", "--frames: takes one whole number"},
        {"--frames -1", "--frames: takes one whole number"},
        {"--frames 5184001",
         "--frames 5184001: at most 5184000 frames, a day of game time at 60 fps"},
        {"--fps 1 --frames 86401",
         "--frames 86401: at most 86400 frames, a day of game time at 1 fps"},
        {"--frames 99999999999999999999", "--frames: takes one whole number"},
        {"--fps 0x3c", "--fps: takes one whole number"},
        {"campaign --ad-fill nan", fill + "'nan'"},
        {"campaign --ad-fill -nan", fill + "'-nan'"},
        {"campaign --ad-fill inf", fill + "'inf'"},
        {"campaign --ad-fill 0x1p-1", fill + "'0x1p-1'"},
        {"campaign --retries 0x10", "--retries: takes one whole number"},
        {"campaign --levels +2", "--levels: takes one whole number"},
        // A value echoed in a message is escaped: it cannot retitle the terminal.
        {"--seed \"$(printf '\\033]0;owned\\007')\"", seed + "'\\u001b]0;owned\\u0007'"},
        {"--no-such-\"$(printf '\\033[2J')\"", "--no-such-\\u001b[2J"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        // Bounded: a refusal that regressed would play a day of frames.
        SimRun run = Sim(c.arguments + " --data-dir " + folder_, "timeout 60 ");
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find('\033'), std::string::npos) << "a control byte echoed";
        EXPECT_EQ(run.output.find("scene 0 loads"), std::string::npos) << "played before refusing";
    }
    EXPECT_EQ(Sim("--seed 18446744073709551615 --frames 0 --data-dir " + folder_).status, 0);
}

TEST_F(SimStartUp, ATeamOfInvalidUtf8PlaysAndDumpsWithReplacementCharacters) {
    std::string data = " --data-dir " + folder_;
    // The shell's printf turns \377 into the byte 0xFF, which can't occur in UTF-8. The stored
    // team is therefore an x followed by one invalid byte.
    ASSERT_EQ(Sim("profile set current_team \"$(printf 'x\\377')\"" + data).status, 0);
    // The game scene finds the team unreadable and keeps its text as the backup.
    std::string script = folder_ + "/script.txt";
    std::ofstream(script) << "frames 3\ndump\n";
    SimRun run = Sim("run " + script + data);
    EXPECT_EQ(run.status, 0) << run.output;
    // The bytes EF BF BD are the UTF-8 form of U+FFFD, the replacement character. JSON output must
    // be valid UTF-8, so the bad byte is replaced when the text is printed.
    const std::string replaced = "\"x\xef\xbf\xbd\"";
    EXPECT_NE(run.output.find("\"current_team_backup\":" + replaced), std::string::npos)
        << run.output;
    SimRun shown = Sim("profile" + data);
    EXPECT_EQ(shown.status, 0);
    EXPECT_NE(shown.output.find("\"current_team_backup\":" + replaced), std::string::npos)
        << shown.output;
}

TEST_F(SimStartUp, AnEmptyDataFolderIsRefusedNotTakenForTheDefault) {
    // Were it taken for the default, the profile would land in this folder.
    std::string xdg = folder_ + "/xdg";
    const char* old_xdg = std::getenv("XDG_DATA_HOME");
    // The text is copied because setenv may invalidate the pointer that getenv returned.
    std::string saved_xdg = old_xdg != nullptr ? old_xdg : "";
    setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    // The empty name is tried before and after the command, with a script from standard input, and
    // with plain frames, as each has to be refused.
    const char* cases[] = {"--data-dir '' profile set coin 5", "profile --data-dir ''",
                           "run - --data-dir '' < /dev/null", "--data-dir '' --frames 1"};
    for (const char* arguments : cases) {
        SCOPED_TRACE(arguments);
        SimRun run = Sim(arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.output.find("--data-dir: needs a folder, not an empty name"),
                  std::string::npos)
            << run.output;
    }
    // The variable belongs to the whole test process, so it's put back for later tests. The loop
    // uses EXPECT and not ASSERT, which means a failed case can't return before this point.
    if (old_xdg != nullptr)
        setenv("XDG_DATA_HOME", saved_xdg.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    // Child processes inherited the variable, so a default data folder would have appeared here.
    EXPECT_FALSE(fs::exists(xdg));
    // The same arguments with a folder do reach it.
    EXPECT_EQ(Sim("--data-dir " + xdg + " profile set coin 5").status, 0);
    EXPECT_TRUE(fs::exists(xdg + "/profile.db"));
}

// Each content file broken in a copy of the shipped content: start-up stops with status 2 and
// one message naming the file, before the data folder is made.
TEST_F(SimStartUp, EachBadContentFileStopsWithOneMessageNamingIt) {
    struct Case {
        const char* file;
        const char* shipped;  // text replaced in the file; empty: the file becomes a folder
        const char* broken;
        const char* message;
    };
    const Case cases[] = {
        {"layout.json", R"("body_scale": 0.8)", R"("body_scale": 0)",
         "units.body_scale: 0 is outside (0, 10]"},
        {"layout.json", R"("reference_resolution": [1080, 1920])",
         R"("reference_resolution": [0, 1920])", "reference_resolution[0]: 0 is not above 0"},
        {"theme.json", R"("fight": 64)", R"("fight": 0)",
         "font_sizes.fight: 0 is outside (0, 960]"},
        {"sounds/clips.txt", "\nmerge 0.50\n", "\n", "\"merge\" is missing: the game plays it"},
        {"stats.json", "", "", "is a folder, not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const fs::path content = fs::path(folder_) / "content";
        fs::remove_all(content);
        fs::copy(MF_CONTENT_DIR, content, fs::copy_options::recursive);
        const fs::path file = content / c.file;
        if (*c.shipped == '\0') {
            fs::remove(file);
            fs::create_directory(file);
        } else {
            std::ifstream in(file);
            std::string text((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
            const std::size_t at = text.find(c.shipped);
            ASSERT_NE(at, std::string::npos);
            text.replace(at, std::string_view(c.shipped).size(), c.broken);
            std::ofstream(file, std::ios::trunc) << text;
        }
        SimRun run = Sim("--data-dir " + folder_ + "/data --content-dir " + content.string() +
                         " --frames 5");
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.output, "mergefield-sim: " + file.string() + ": " + c.message + "\n");
        EXPECT_FALSE(fs::exists(folder_ + "/data"));
    }
}

// Levels played out by the runner on a real data folder, started with the start button: the
// coins stored afterwards are the coins before plus what the level earned.
TEST_F(SimStartUp, ALevelIsPlayedToAWinAndAnotherToALossWithTheirCoinsStored) {
    // Both cases play from the same unlocked level with a single unit. Only its evolution differs,
    // 4 for the win and 0 for the loss.
    const struct {
        const char* name;
        const char* team;
        const char* goal;
    } cases[] = {
        {"win", R"({"positions":[{"type":0,"evolution":4,"index_pos":2}]})", "win"},
        {"loss", R"({"positions":[{"type":0,"evolution":0,"index_pos":2}]})", "lose"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string data = "--data-dir " + folder_ + "/" + c.name;
        ASSERT_EQ(Sim(data + " profile set coin 100").status, 0);
        ASSERT_EQ(Sim(data + " profile set level_unlock 5").status, 0);
        ASSERT_EQ(Sim(data + " profile set current_team '" + c.team + "'").status, 0);
        std::string script = folder_ + "/" + c.name + ".txt";
        // The until line plays frames up to the named result, so the dump describes a level that
        // is over.
        std::ofstream(script) << "frames 3\nclick btn_start\nuntil " << c.goal << "\ndump\n";
        SimRun run = Sim("run " + script + " " + data);
        ASSERT_EQ(run.status, 0) << run.output;
        // Log lines share the output here; the dump is the line that holds an object.
        const std::size_t at = run.output.find("\n{");
        ASSERT_NE(at, std::string::npos) << run.output;
        // The newline found above is skipped and the rest is parsed as one JSON value, so nothing
        // else may be printed after the dump.
        nlohmann::json dump = nlohmann::json::parse(run.output.substr(at + 1));
        EXPECT_EQ(dump["level"]["winstatus"], c.goal);
        const int64_t earned = dump["level"]["coin"];
        // Only a win has to earn something; a loss may earn 0, and the sum below holds for both.
        if (std::string(c.goal) == "win") {
            EXPECT_GT(earned, 0);
        }
        nlohmann::json stored = nlohmann::json::parse(Sim(data + " profile").output);
        // The stored amount is read by a new process, so it comes from the file. With 100 coins
        // before and, say, 30 earned, it must be 130.
        EXPECT_EQ(stored["coin"], 100 + earned);
    }
}

}  // namespace
}  // namespace mf
