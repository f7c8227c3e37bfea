#include "engine/sqlite_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "data/player_profile.h"
#include "engine/profile_store.h"

namespace mf {
namespace {

namespace fs = std::filesystem;

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "mf_store_XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

std::unique_ptr<SqliteStore> OpenOrFail(const std::string& path) {
    std::string error;
    auto store = SqliteStore::Open(path, error);
    EXPECT_NE(store, nullptr) << error;
    return store;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SqliteStore, ValuesSurviveReopeningTheFile) {
    TempFolder folder;
    std::string path = folder.File("profile.db");
    {
        auto store = OpenOrFail(path);
        ASSERT_NE(store, nullptr);
        PlayerProfile profile(*store);
        profile.set_coin(250);
        profile.SaveTeam(current_team{{{animal_type::human, evolution::e3, 14}}});
        store->SetInt("coin", 300);
        store->SetString("Notification.LanguageCode", "fr");
    }
    auto store = OpenOrFail(path);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("coin", 0), 300);
    EXPECT_EQ(store->GetString("Notification.LanguageCode", ""), "fr");
    EXPECT_EQ(PlayerProfile(*store).current_team(),
              R"({"positions":[{"type":1,"evolution":2,"index_pos":14}]})");
    std::vector<KeyValueStore::Entry> entries = store->Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].key, "Notification.LanguageCode");
    EXPECT_EQ(entries[1].key, "coin");
    EXPECT_TRUE(entries[1].is_int);
    EXPECT_EQ(entries[2].key, "current_team");
}

TEST(SqliteStore, AKeyReadAsTheOtherTypeGivesTheDefault) {
    TempFolder folder;
    auto store = OpenOrFail(folder.File("profile.db"));
    ASSERT_NE(store, nullptr);
    store->SetInt("level_unlock", 4);
    store->SetString("current_team", "x");
    EXPECT_EQ(store->GetString("level_unlock", "none"), "none");
    EXPECT_EQ(store->GetInt("current_team", -7), -7);
    EXPECT_EQ(store->GetInt("absent", 42), 42);
    EXPECT_FALSE(store->HasKey("absent"));
    EXPECT_TRUE(store->HasKey("level_unlock"));
    store->SetString("level_unlock", "now text");
    EXPECT_EQ(store->GetInt("level_unlock", -1), -1);
    // Keys and texts are taken whole, quotes and zero bytes included.
    std::string odd("a'b\0c", 5);
    store->SetString(odd, odd);
    EXPECT_EQ(store->GetString(odd, ""), odd);
}

TEST(SqliteStore, TheFileStaysInWalMode) {
    TempFolder folder;
    std::string path = folder.File("profile.db");
    OpenOrFail(path)->SetInt("coin", 1);
    sqlite3* db = nullptr;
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
    std::string error;
    EXPECT_EQ(SqliteStore::Open(path, error), nullptr);
    EXPECT_NE(error.find("locked"), std::string::npos) << error;
    game->SetInt("coin", 10);
    EXPECT_EQ(game->GetInt("coin", 0), 10);
}

TEST(ProfileStore, AFreshFolderGetsAProfileFile) {
    TempFolder folder;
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
        testing::internal::CaptureStderr();
        ProfileStore::Opened opened = ProfileStore::Open(folder.path());
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(opened.persistent);
        ASSERT_NE(opened.store, nullptr);
        opened.store->SetInt("coin", 5);  // the session still plays
        EXPECT_EQ(opened.store->GetInt("coin", 0), 5);
        EXPECT_NE(opened.warning.find(path), std::string::npos) << opened.warning;
        EXPECT_NE(opened.warning.find("will NOT be saved"), std::string::npos);
        EXPECT_NE(log.find(opened.warning), std::string::npos);
        opened.store.reset();
        EXPECT_EQ(ReadAll(path), c.contents);
    }
}

TEST(ProfileStore, AFolderThatCannotBeMadeFallsBackToMemory) {
    TempFolder folder;
    std::string blocker = folder.File("a_file");
    std::ofstream(blocker) << "x";
    testing::internal::CaptureStderr();
    ProfileStore::Opened opened = ProfileStore::Open(blocker + "/mergefield");
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(opened.persistent);
    ASSERT_NE(opened.store, nullptr);
    EXPECT_NE(opened.warning.find("will NOT be saved"), std::string::npos);
}

// The child writes keys one by one and reports each write that returned; the parent kills it
// mid-stream. Every reported write must be in the file, and the file must be sound.
TEST(SqliteStore, AKilledWriterLosesNoReturnedWrite) {
    TempFolder folder;
    std::string path = folder.File("profile.db");
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(report[0]);
        std::string error;
        auto store = SqliteStore::Open(path, error);
        if (store == nullptr) _exit(3);
        for (int32_t i = 0; i < 1000000; ++i) {
            store->SetInt("key" + std::to_string(i), i);
            if (i % 3 == 0) store->SetString("team", std::to_string(i));
            if (write(report[1], &i, sizeof i) != sizeof i) _exit(4);
        }
        _exit(0);
    }
    close(report[1]);
    int32_t last = -1;
    int32_t reported = 0;
    while (reported < 400 && read(report[0], &last, sizeof last) == sizeof last) ++reported;
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended before it was killed";
    // Writes reported between the last read and the kill are in the pipe still.
    while (read(report[0], &last, sizeof last) == sizeof last) ++reported;
    close(report[0]);
    ASSERT_EQ(last, reported - 1);

    auto store = OpenOrFail(path);
    ASSERT_NE(store, nullptr);
    for (int32_t i = 0; i <= last; ++i) {
        ASSERT_EQ(store->GetInt("key" + std::to_string(i), -1), i) << "write " << i << " lost";
    }
    EXPECT_GE(std::stoi(store->GetString("team", "-1")), last - last % 3);
}

}  // namespace
}  // namespace mf
