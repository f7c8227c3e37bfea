#include "engine/sqlite_store.h"

#include <sqlite3.h>

#include <limits>

#include "platform/log.h"

namespace mf {
namespace {

// Leaves a statement ready for its next use and releases its read snapshot, which would
// otherwise hold back WAL checkpoints.
class ResetOnExit {
public:
    explicit ResetOnExit(sqlite3_stmt* statement) : statement_(statement) {}
    ~ResetOnExit() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;

private:
    sqlite3_stmt* statement_;
};

void BindKey(sqlite3_stmt* statement, std::string_view key) {
    sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
}

bool IsInt32(sqlite3_stmt* statement, int column) {
    if (sqlite3_column_type(statement, column) != SQLITE_INTEGER) return false;
    sqlite3_int64 value = sqlite3_column_int64(statement, column);
    return value >= std::numeric_limits<int32_t>::min() &&
           value <= std::numeric_limits<int32_t>::max();
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text == nullptr
               ? std::string()
               : std::string(text,
                             static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

// Runs a statement that yields at most one text row (pragmas); the row's text, or the error.
bool RunSingle(sqlite3* db, const char* sql, std::string& row, std::string& error) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        return false;
    }
    int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) row = ColumnText(statement, 0);
    bool ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
    if (!ok) error = sqlite3_errmsg(db);
    sqlite3_finalize(statement);
    return ok;
}

bool Configure(sqlite3* db, std::string& error) {
    std::string row;
    // Checked before anything writes to the file, so a damaged file stays as it was.
    if (!RunSingle(db, "PRAGMA quick_check", row, error)) return false;
    if (row != "ok") {
        error = "the database is damaged (" + row + ")";
        return false;
    }
    if (sqlite3_db_readonly(db, "main") == 1) {
        error = "the file is read-only";
        return false;
    }
    // The game is the file's only user while it runs: holding the lock spares two lock
    // round trips per read, which is most of a read's cost. Another process trying the file
    // meanwhile gets "database is locked" and falls back instead of racing the game.
    if (!RunSingle(db, "PRAGMA locking_mode=EXCLUSIVE", row, error)) return false;
    if (!RunSingle(db, "PRAGMA journal_mode=WAL", row, error)) return false;
    if (row != "wal") {
        error = "WAL journal mode is unavailable (" + row + ")";
        return false;
    }
    return RunSingle(db, "PRAGMA synchronous=NORMAL", row, error) &&
           RunSingle(db,
                     "CREATE TABLE IF NOT EXISTS profile (key TEXT PRIMARY KEY NOT NULL, value "
                     "NOT NULL) WITHOUT ROWID",
                     row, error);
}

}  // namespace

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::string& path, std::string& error) {
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        error = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return nullptr;
    }
    // Another process (a tester's `profile set`) may hold the write lock for a moment.
    sqlite3_busy_timeout(db, 2000);
    std::unique_ptr<SqliteStore> store(new SqliteStore(db));
    if (!Configure(db, error) || !store->Prepare(error)) return nullptr;
    return store;
}

bool SqliteStore::Prepare(std::string& error) {
    const struct {
        sqlite3_stmt** statement;
        const char* sql;
    } statements[] = {
        {&select_, "SELECT value FROM profile WHERE key = ?1"},
        {&upsert_,
         "INSERT INTO profile (key, value) VALUES (?1, ?2) "
         "ON CONFLICT (key) DO UPDATE SET value = excluded.value"},
        {&has_, "SELECT 1 FROM profile WHERE key = ?1"},
        {&all_, "SELECT key, value FROM profile ORDER BY key"},
    };
    for (const auto& s : statements) {
        if (sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.statement, nullptr) !=
            SQLITE_OK) {
            error = sqlite3_errmsg(db_);
            return false;
        }
    }
    return true;
}

SqliteStore::~SqliteStore() {
    for (sqlite3_stmt* statement : {select_, upsert_, has_, all_}) sqlite3_finalize(statement);
    sqlite3_close(db_);
}

int32_t SqliteStore::GetInt(std::string_view key, int32_t default_value) const {
    ResetOnExit reset(select_);
    BindKey(select_, key);
    if (sqlite3_step(select_) != SQLITE_ROW || !IsInt32(select_, 0)) return default_value;
    return static_cast<int32_t>(sqlite3_column_int64(select_, 0));
}

std::string SqliteStore::GetString(std::string_view key, std::string_view default_value) const {
    ResetOnExit reset(select_);
    BindKey(select_, key);
    if (sqlite3_step(select_) != SQLITE_ROW || sqlite3_column_type(select_, 0) != SQLITE_TEXT) {
        return std::string(default_value);
    }
    return ColumnText(select_, 0);
}

void SqliteStore::SetInt(std::string_view key, int32_t value) {
    ResetOnExit reset(upsert_);
    BindKey(upsert_, key);
    sqlite3_bind_int64(upsert_, 2, value);
    FinishWrite(key);
}

void SqliteStore::SetString(std::string_view key, std::string_view value) {
    ResetOnExit reset(upsert_);
    BindKey(upsert_, key);
    sqlite3_bind_text(upsert_, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    FinishWrite(key);
}

void SqliteStore::FinishWrite(std::string_view key) {
    // Outside a transaction the step is the commit: once it is done the write is durable.
    if (sqlite3_step(upsert_) != SQLITE_DONE) {
        log::Error("profile: writing \"{}\" failed: {}", key, sqlite3_errmsg(db_));
    }
}

bool SqliteStore::HasKey(std::string_view key) const {
    ResetOnExit reset(has_);
    BindKey(has_, key);
    return sqlite3_step(has_) == SQLITE_ROW;
}

std::vector<KeyValueStore::Entry> SqliteStore::Entries() const {
    ResetOnExit reset(all_);
    std::vector<Entry> out;
    while (sqlite3_step(all_) == SQLITE_ROW) {
        Entry entry;
        entry.key = ColumnText(all_, 0);
        if (IsInt32(all_, 1)) {
            entry.int_value = static_cast<int32_t>(sqlite3_column_int64(all_, 1));
        } else if (sqlite3_column_type(all_, 1) == SQLITE_TEXT) {
            entry.is_int = false;
            entry.string_value = ColumnText(all_, 1);
        } else {
            continue;  // not a value this store writes
        }
        out.push_back(std::move(entry));
    }
    return out;
}

bool SqliteStore::Commit(std::string& error) {
    error.clear();
    return true;
}

}  // namespace mf
