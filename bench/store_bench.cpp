// The profile's commit of one changed value against a bare SQLite upsert on the same kind of
// file (WAL, synchronous=NORMAL, exclusive locking, one committed row per call), the commit of
// one merge's changes, and one profile read (served from memory). Goals: the one-value commit
// at most 1.5 times the bare upsert; the read at most 2 microseconds; a frame with nothing to
// commit allocates nothing.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "bench/bench_util.h"
#include "data/player_profile.h"
#include "data/team_text.h"
#include "engine/profile_store.h"

namespace {

namespace fs = std::filesystem;

class TempFile {
public:
    explicit TempFile(const char* name) {
        std::string pattern = (fs::temp_directory_path() / "mf_bench_XXXXXX").string();
        folder_ = mkdtemp(pattern.data());
        path_ = folder_ + "/" + name;
    }
    ~TempFile() {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    const std::string& path() const { return path_; }

private:
    std::string folder_;
    std::string path_;
};

void ProfileWrite(benchmark::State& state) {
    TempFile file("profile.db");
    std::string error;
    auto store = mf::ProfileStore::OpenFile(file.path(), error);
    if (store == nullptr) return state.SkipWithError(error.c_str());
    mf::PlayerProfile profile(*store);
    int32_t coin = 0;
    mf::bench::AllocationReport report(state);
    for (auto _ : state) {
        profile.set_coin(++coin);
        store->Commit(error);
    }
}
BENCHMARK(ProfileWrite);

// What one merge writes: the team without the two units and with the merged one, the spawn
// count and the tier reached, committed together at the end of the frame.
void MergeCommit(benchmark::State& state) {
    TempFile file("profile.db");
    std::string error;
    auto store = mf::ProfileStore::OpenFile(file.path(), error);
    if (store == nullptr) return state.SkipWithError(error.c_str());
    mf::PlayerProfile profile(*store);
    mf::current_team team;
    for (int cell = 0; cell < 14; ++cell)
        team.positions.push_back({mf::animal_type::animal, mf::evolution::e3, cell});
    int32_t count = 0;
    mf::bench::AllocationReport report(state);
    for (auto _ : state) {
        team.positions.back().index_pos = 14 - team.positions.back().index_pos;
        profile.SaveTeam(team);
        profile.set_animal_spawn_count(++count);
        profile.set_animal_level(count % 11 + 1);
        store->Commit(error);
    }
}
BENCHMARK(MergeCommit);

// The end of a frame in which nothing changed.
void IdleCommit(benchmark::State& state) {
    TempFile file("profile.db");
    std::string error;
    auto store = mf::ProfileStore::OpenFile(file.path(), error);
    if (store == nullptr) return state.SkipWithError(error.c_str());
    mf::PlayerProfile(*store).set_coin(5);
    store->Commit(error);
    mf::bench::AllocationReport report(state);
    for (auto _ : state) benchmark::DoNotOptimize(store->Commit(error));
}
BENCHMARK(IdleCommit);

void Exec(sqlite3* db, const char* sql) {
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

void BareSqliteUpsert(benchmark::State& state) {
    TempFile file("bare.db");
    sqlite3* db = nullptr;
    if (sqlite3_open(file.path().c_str(), &db) != SQLITE_OK) {
        return state.SkipWithError("cannot open the file");
    }
    Exec(db, "PRAGMA locking_mode=EXCLUSIVE");
    Exec(db, "PRAGMA journal_mode=WAL");
    Exec(db, "PRAGMA synchronous=NORMAL");
    Exec(db, "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID");
    sqlite3_stmt* upsert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO kv (key, value) VALUES (?1, ?2) "
                       "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                       -1, &upsert, nullptr);
    sqlite3_bind_text(upsert, 1, "coin", 4, SQLITE_STATIC);
    int32_t coin = 0;
    mf::bench::AllocationReport report(state);
    for (auto _ : state) {
        sqlite3_bind_int(upsert, 2, ++coin);
        sqlite3_step(upsert);
        sqlite3_reset(upsert);
    }
    sqlite3_finalize(upsert);
    sqlite3_close(db);
}
BENCHMARK(BareSqliteUpsert);

// Goal: at most 2 microseconds.
void ProfileRead(benchmark::State& state) {
    TempFile file("profile.db");
    std::string error;
    auto store = mf::ProfileStore::OpenFile(file.path(), error);
    if (store == nullptr) return state.SkipWithError(error.c_str());
    mf::PlayerProfile profile(*store);
    profile.set_coin(1234);
    store->Commit(error);
    mf::bench::AllocationReport report(state);
    for (auto _ : state) benchmark::DoNotOptimize(profile.coin());
}
BENCHMARK(ProfileRead);

}  // namespace

BENCHMARK_MAIN();
