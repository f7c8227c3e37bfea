#include "engine/sqlite_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "data/player_profile.h"
#include "engine/profile_store.h"
#include "tests/support/captured_stderr.h"
#include "tests/support/temp_folder.h"

namespace mf {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// A function that returns a value can't use ASSERT, so a failed open is recorded here and null is
// returned. Callers assert on the result before they use it.
std::unique_ptr<CachedStore> OpenOrFail(const std::string& path) {
    std::string error;
    auto store = ProfileStore::OpenFile(path, error);
    EXPECT_NE(store, nullptr) << error;
    return store;
}

void CommitOrFail(KeyValueStore& store) {
    std::string error;
    EXPECT_TRUE(store.Commit(error)) << error;
}

// Opens the profile file, lets `write` change it, commits and closes it.
void Committed(const std::string& path, const std::function<void(KeyValueStore&)>& write) {
    // The store lives only inside this function. It's closed on return, so the next opener isn't
    // refused and reads what reached the file.
    auto store = OpenOrFail(path);
    ASSERT_NE(store, nullptr);
    write(*store);
    CommitOrFail(*store);
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SqliteStore, CommittedValuesSurviveReopeningTheFile) {
    TempFolder folder;
    std::string path = folder.File("profile.db");
    // Keys and texts are taken whole, quotes and zero bytes included.
    std::string odd("a'b\0c", 5);
    {
        auto store = OpenOrFail(path);
        ASSERT_NE(store, nullptr);
        PlayerProfile profile(*store);
        profile.set_coin(250);
        profile.SaveTeam(current_team{{{animal_type::human, evolution::e3, 14}}});
        // This replaces the 250 set through the profile above, as both write the same key; the
        // last value before the commit is the one stored.
        store->SetInt("coin", 300);
        store->SetString("Notification.LanguageCode", "fr");
        store->SetString(odd, odd);
        CommitOrFail(*store);
        store->SetInt("coin", 999);  // never committed: gone with the process
    }
    auto store = OpenOrFail(path);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("coin", 0), 300);
    EXPECT_EQ(store->GetString("Notification.LanguageCode", ""), "fr");
    EXPECT_EQ(store->GetString(odd, ""), odd);
    // The enum values are stored as numbers: human is 1 and e3 is 2, at position 14.
    EXPECT_EQ(PlayerProfile(*store).current_team(),
              R"({"positions":[{"type":1,"evolution":2,"index_pos":14}]})");
    // Entries come in byte order of their keys: capital N sorts before small a, a before c, and
    // "coin" before "current_team" because o comes before u.
    std::vector<KeyValueStore::Entry> entries = store->Entries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].key, "Notification.LanguageCode");
    EXPECT_EQ(entries[1].key, odd);
    EXPECT_EQ(entries[2].key, "coin");
    EXPECT_TRUE(entries[2].is_int);
    EXPECT_EQ(entries[3].key, "current_team");
}

TEST(SqliteStore, AKeyChangedToTheOtherTypeReadsBackAsThatType) {
    TempFolder folder;
    std::string path = folder.File("profile.db");
    Committed(path, [](KeyValueStore& store) { store.SetInt("level_unlock", 4); });
    Committed(path, [](KeyValueStore& store) { store.SetString("level_unlock", "now text"); });
    auto store = OpenOrFail(path);
    ASSERT_NE(store, nullptr);
    // A text isn't converted when it's read as an integer; the caller's default comes back.
    EXPECT_EQ(store->GetInt("level_unlock", -1), -1);
    EXPECT_EQ(store->GetString("level_unlock", ""), "now text");
}

TEST(SqliteStore, TheFileStaysInWalMode) {
    TempFolder folder;
    std::string path = folder.File("profile.db");
    Committed(path, [](KeyValueStore& store) { store.SetInt("coin", 1); });
    sqlite3* db = nullptr;
    // The file is opened with SQLite directly, past the store. WAL mode is recorded in the
    // database file, so a new connection sees it after the store has closed.
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &statement, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "wal");
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

TEST(SqliteStore, ASecondOpenerWhileTheGameHoldsTheFileIsRefused) {
    TempFolder folder;
    std::string path = folder.File("profile.db");
    auto game = OpenOrFail(path);
    ASSERT_NE(game, nullptr);
    game->SetInt("coin", 9);
    CommitOrFail(*game);
    std::string error;
    EXPECT_EQ(ProfileStore::OpenFile(path, error), nullptr);
    EXPECT_NE(error.find("locked"), std::string::npos) << error;
    // The refused attempt must not cost the first holder its hold on the file, so it has to be
    // able to commit again.
    game->SetInt("coin", 10);
    CommitOrFail(*game);
}

// Runs `body` in a child process and returns its exit status, so that limits and identities
// it takes on stay out of the test process.
int InChild(const std::function<int()>& body) {
    pid_t child = fork();
    // _exit leaves at once, without the exit handlers and stream buffers copied from the test
    // process.
    if (child == 0) _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal gives 128 plus its number, for example 137 for SIGKILL, which
    // stays apart from the small codes the bodies return.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A full disk, stood for by a file-size limit: the commit fails with the reason, every change
// stays pending, and the next commit once there is room stores them all.
TEST(SqliteStore, AFailedCommitKeepsItsChangesForTheNextOne) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "needs a child process, which node's WebAssembly has not";
#endif
    TempFolder folder;
    std::string path = folder.File("profile.db");
    // A test failure recorded in the child would be lost with it, so each step returns its own
    // number and the parent's check shows which one went wrong.
    int status = InChild([&] {
        std::string error;
        auto store = ProfileStore::OpenFile(path, error);
        if (!store) return 10;
        store->SetInt("coin", 1);
        if (!store->Commit(error)) return 11;
        // Writing past the limit raises SIGXFSZ, which ends the process by default. Once it's
        // ignored, the write fails with an error the store can report.
        signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered to 64 KiB. The hard limit stays open, so the child may
        // raise the soft one again later.
        rlimit small{64 * 1024, RLIM_INFINITY};
        if (setrlimit(RLIMIT_FSIZE, &small) != 0) return 12;
        store->SetInt("coin", 2);
        // At 256 KiB this text can't fit under the limit, so the commit that also carries the
        // small coin change has to fail.
        store->SetString("current_team", std::string(256 * 1024, 't'));
        if (store->Commit(error)) return 13;
        if (error.empty() || !store->has_pending_changes()) return 14;
        // The first call reports the failure and clears it, so the second must return false.
        if (!store->TakeNewSaveFailure() || store->TakeNewSaveFailure()) return 15;
        if (store->Commit(error) || store->TakeNewSaveFailure()) return 16;  // told once
        rlimit roomy{RLIM_INFINITY, RLIM_INFINITY};
        if (setrlimit(RLIMIT_FSIZE, &roomy) != 0) return 17;
        if (!store->Commit(error) || store->has_pending_changes()) return 18;
        return 0;
    });
    ASSERT_EQ(status, 0);
    auto store = OpenOrFail(path);
    ASSERT_NE(store, nullptr);
    // Both changes made before the failed commit arrived with the later one, though neither was
    // set again.
    EXPECT_EQ(store->GetInt("coin", 0), 2);
    EXPECT_EQ(store->GetString("current_team", "").size(), 256u * 1024u);
}

// A profile the game could read but not write is refused before SQLite makes its -wal and
// -shm files beside it (which would keep the profile unwritable for good); once the owner
// makes it writable again it opens and saves.
TEST(SqliteStore, AReadOnlyProfileIsRefusedAndLeftAsItWas) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "needs a child process, which node's WebAssembly has not";
#endif
    TempFolder folder;
    std::string path = folder.File("profile.db");
    Committed(path, [](KeyValueStore& store) { store.SetInt("coin", 7); });
    // The writer has closed the file by now, so these bytes are the complete profile and no -wal
    // file should be lying beside it.
    std::string before = ReadAll(path);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    // Root may write any file; the player the check protects may not.
    const bool as_root = geteuid() == 0;
    const uid_t nobody = 65534;
    if (as_root) {
        // The folder changes owner as well. Otherwise the child couldn't create files in it, and
        // the absence of -wal and -shm below would prove nothing.
        ASSERT_EQ(chown(folder.path().c_str(), nobody, nobody), 0);
        ASSERT_EQ(chown(path.c_str(), nobody, nobody), 0);
    }
    int status = InChild([&] {
        // The group is changed first, because after setuid the process no longer has the right to
        // change it.
        if (as_root && (setgid(nobody) != 0 || setuid(nobody) != 0)) return 10;
        std::string error;
        if (ProfileStore::OpenFile(path, error) != nullptr) return 11;
        if (error.find("read-only") == std::string::npos) return 12;
        return 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_FALSE(fs::exists(path + "-wal"));
    EXPECT_FALSE(fs::exists(path + "-shm"));

    // The child runs as the owner, so the owner's write bit is enough for the profile to open and
    // save again.
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    status = InChild([&] {
        if (as_root && (setgid(nobody) != 0 || setuid(nobody) != 0)) return 10;
        std::string error;
        auto store = ProfileStore::OpenFile(path, error);
        if (!store || store->GetInt("coin", 0) != 7) return 11;
        store->SetInt("coin", 8);
        return store->Commit(error) ? 0 : 12;
    });
    EXPECT_EQ(status, 0);
}

// Files that are sound databases but not profiles of ours are refused without a byte of
// them changed: no switch to WAL, no table of ours added.
TEST(SqliteStore, SomeoneElsesDatabaseIsRefusedByteForByte) {
    const struct {
        const char* name;
        const char* sql;
    } cases[] = {
        {"foreign profile table", "CREATE TABLE profile (name TEXT, score INTEGER)"},
        {"key without primary key", "CREATE TABLE profile (key TEXT, value)"},
        {"another table",
         "CREATE TABLE profile (key TEXT PRIMARY KEY, value); "
         "CREATE TABLE users (id INTEGER)"},
        // Same column names and key flag as ours, but every save would fail or change what
        // is read back: only our exact table is ours.
        {"integer key", "CREATE TABLE profile (key INTEGER PRIMARY KEY, value)"},
        {"real values",
         "CREATE TABLE profile (key TEXT PRIMARY KEY NOT NULL, value REAL NOT NULL) "
         "WITHOUT ROWID"},
        {"our columns with a rowid",
         "CREATE TABLE profile (key TEXT PRIMARY KEY NOT NULL, value NOT NULL)"},
        {"keys without case",
         "CREATE TABLE profile (key TEXT COLLATE NOCASE PRIMARY KEY NOT NULL, value NOT NULL) "
         "WITHOUT ROWID"},
        {"a check on the values",
         "CREATE TABLE profile (key TEXT PRIMARY KEY NOT NULL, value NOT NULL CHECK (value < "
         "100)) WITHOUT ROWID"},
        {"a default value",
         "CREATE TABLE profile (key TEXT PRIMARY KEY NOT NULL, value NOT NULL DEFAULT 0) "
         "WITHOUT ROWID"},
        {"an index of ours",
         "CREATE TABLE profile (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID; "
         "CREATE INDEX profile_values ON profile (value)"},
        {"a trigger",
         "CREATE TABLE profile (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID; "
         "CREATE TRIGGER keep AFTER INSERT ON profile BEGIN DELETE FROM profile; END"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        std::string path = folder.File("profile.db");
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        std::string before = ReadAll(path);
        std::string error;
        EXPECT_EQ(ProfileStore::OpenFile(path, error), nullptr);
        EXPECT_NE(error.find("not a mergefield profile"), std::string::npos) << error;
        EXPECT_TRUE(ReadAll(path) == before) << "the file was changed";
        EXPECT_FALSE(fs::exists(path + "-wal"));
    }
}

// Our table made by hand, as every profile since the first was made, opens and keeps its
// values; the check refuses everything else.
TEST(SqliteStore, OurExactTableMadeElsewhereOpens) {
    TempFolder folder;
    std::string path = folder.File("profile.db");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE IF NOT EXISTS profile (key TEXT PRIMARY KEY NOT NULL, "
                           "value NOT NULL) WITHOUT ROWID; "
                           "INSERT INTO profile VALUES ('coin', 500)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    auto store = OpenOrFail(path);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("coin", 0), 500);
}

TEST(ProfileStore, AFreshFolderGetsAProfileFile) {
    TempFolder folder;
    // Neither of the two folder levels exists yet, so Open has to make both.
    std::string data = folder.File("nested/mergefield");
    ProfileStore::Opened opened = ProfileStore::Open(data);
    EXPECT_TRUE(opened.persistent);
    EXPECT_EQ(opened.path, data + "/profile.db");
    EXPECT_TRUE(fs::exists(opened.path));
    EXPECT_EQ(opened.warning, "");
}

TEST(ProfileStore, ADamagedFileFallsBackToMemoryAndIsLeftUntouched) {
    struct Case {
        const char* name;
        std::string contents;
    };
    // The first 16 bytes are SQLite's file signature with its closing zero, and 4080 more make
    // 4096. The signature alone would pass, so the damage shows only in what follows it.
    std::string header_then_junk = std::string("SQLite format 3\0", 16) + std::string(4080, 'x');
    const Case cases[] = {
        {"text", "this is not a database\n"},
        {"zeros", std::string(8192, '\0')},
        {"torn header", header_then_junk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        std::string path = folder.File("profile.db");
        std::ofstream(path, std::ios::binary) << c.contents;
        test::CaptureStderr();
        ProfileStore::Opened opened = ProfileStore::Open(folder.path());
        std::string log = test::GetCapturedStderr();
        EXPECT_FALSE(opened.persistent);
        ASSERT_NE(opened.store, nullptr);
        opened.store->SetInt("coin", 5);  // the session still plays
        EXPECT_EQ(opened.store->GetInt("coin", 0), 5);
        std::string error;
        EXPECT_FALSE(opened.store->Commit(error));  // and says it cannot save
        EXPECT_NE(error.find("cannot be used"), std::string::npos) << error;
        EXPECT_NE(opened.warning.find(path), std::string::npos) << opened.warning;
        EXPECT_NE(opened.warning.find("will NOT be saved"), std::string::npos);
        // The warning handed to the caller is also printed, so a host that ignores the field still
        // leaves a trace of it.
        EXPECT_NE(log.find(opened.warning), std::string::npos);
        // The store is destroyed before the file is compared, so a write made while closing would
        // be noticed too.
        opened.store.reset();
        EXPECT_EQ(ReadAll(path), c.contents);
    }
}

TEST(ProfileStore, AFolderThatCannotBeMadeFallsBackToMemory) {
    TempFolder folder;
    // A regular file stands where the parent folder would have to be, so the folder can't be
    // created, even by root.
    std::string blocker = folder.File("a_file");
    std::ofstream(blocker) << "x";
    test::CaptureStderr();
    ProfileStore::Opened opened = ProfileStore::Open(blocker + "/mergefield");
    test::GetCapturedStderr();
    EXPECT_FALSE(opened.persistent);
    ASSERT_NE(opened.store, nullptr);
    EXPECT_NE(opened.warning.find("will NOT be saved"), std::string::npos);
}

// What the game says when the profile cannot be used is true of what it did: the file is
// called untouched only when it was there before, and a session on memory is not promised
// the retries that a full disk gets.
TEST(ProfileStore, ARefusedProfileSaysWhatBecameOfTheFileAndThatNothingIsRetried) {
    struct Case {
        const char* name;
        std::function<std::string(const TempFolder&)> prepare;  // the data folder to open
        bool file_after;   // a profile.db is there after the start
        const char* says;  // in the warning
    };
    // A start whose file may not grow by a byte: SQLite makes the file, then cannot write
    // its first page.
    const auto no_room = [](const TempFolder& folder) { return folder.path(); };
    const Case cases[] = {
        {"a foreign file",
         [](const TempFolder& folder) {
             std::ofstream(folder.File("profile.db")) << "this is not a database\n";
             return folder.path();
         },
         true, "The file was left untouched."},
        {"a new file that cannot be written", no_room, true,
         "The file was made by this start and holds no progress."},
        {"a folder that cannot be made",
         [](const TempFolder& folder) {
             std::ofstream(folder.File("a_file")) << "x";
             return folder.File("a_file") + "/mergefield";
         },
         false, "will NOT be saved this session."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string data = c.prepare(folder);
        const bool limited = std::string(c.name) == "a new file that cannot be written";
#ifdef __EMSCRIPTEN__
        // node's file system keeps no file-size limit, so the file is written there.
        if (limited) continue;
#endif
        rlimit before{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
        if (limited) {
            signal(SIGXFSZ, SIG_IGN);
            rlimit none = before;
            none.rlim_cur = 0;
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &none), 0);
        }
        ProfileStore::Opened opened = ProfileStore::Open(data);
        if (limited) {
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &before), 0);
            signal(SIGXFSZ, SIG_DFL);
        }
        EXPECT_FALSE(opened.persistent);
        EXPECT_EQ(fs::exists(folder.File("profile.db")), c.file_after);
        EXPECT_NE(opened.warning.find(c.says), std::string::npos) << opened.warning;
        if (!c.file_after || limited) {
            EXPECT_EQ(opened.warning.find("left untouched"), std::string::npos) << opened.warning;
        }

        opened.store->SetInt("coin", 5);
        test::CaptureStderr();
        std::string error;
        EXPECT_FALSE(opened.store->Commit(error));
        const std::string log = test::GetCapturedStderr();
        EXPECT_EQ(log.find("tries again"), std::string::npos) << log;
        EXPECT_NE(log.find("progress is not saved this session"), std::string::npos) << log;
    }
}

// The child commits keys one by one and reports each commit that returned; the parent kills it
// mid-stream. Every reported write must be in the file, and the file must be sound.
TEST(SqliteStore, AKilledWriterLosesNoReturnedWrite) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "needs a child process, which node's WebAssembly has not";
#endif
    TempFolder folder;
    std::string path = folder.File("profile.db");
    int report[2];
    // The pipe is made before the fork so that both processes hold its ends; each then closes the
    // end it doesn't use.
    ASSERT_EQ(pipe(report), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(report[0]);
        std::string error;
        // The store is opened after the fork, as an SQLite connection must not be carried from a
        // parent into its child.
        auto store = ProfileStore::OpenFile(path, error);
        if (store == nullptr) _exit(3);
        for (int32_t i = 0; i < 1000000; ++i) {
            store->SetInt("key" + std::to_string(i), i);
            if (i % 3 == 0) store->SetString("team", std::to_string(i));
            if (!store->Commit(error)) _exit(5);
            // The number is sent only after Commit has returned, so a number the parent reads
            // stands for a write that must survive.
            if (write(report[1], &i, sizeof i) != sizeof i) _exit(4);
        }
        _exit(0);
    }
    // While the parent held a writing end, its reads would never see the end of the pipe, and the
    // draining loop below would hang.
    close(report[1]);
    int32_t last = -1;
    int32_t reported = 0;
    while (reported < 400 && read(report[0], &last, sizeof last) == sizeof last) ++reported;
    // SIGKILL can't be caught, so the child gets no chance to commit or close, whatever it was
    // doing.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended before it was killed";
    // Writes reported between the last read and the kill are in the pipe still.
    while (read(report[0], &last, sizeof last) == sizeof last) ++reported;
    close(report[0]);
    // Numbers start at 0 and arrive without gaps, so after 400 reports the last is 399.
    ASSERT_EQ(last, reported - 1);

    auto store = OpenOrFail(path);
    ASSERT_NE(store, nullptr);
    for (int32_t i = 0; i <= last; ++i) {
        ASSERT_EQ(store->GetInt("key" + std::to_string(i), -1), i) << "write " << i << " lost";
    }
    // The team is written with every third number: if the last report was 400, the team of 399
    // must be there. A later one is allowed, since a commit may have finished just before the kill
    // without being reported.
    EXPECT_GE(std::stoi(store->GetString("team", "-1")), last - last % 3);
}

}  // namespace
}  // namespace mf
