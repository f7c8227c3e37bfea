#include "engine/sqlite_store.h"

#include <sqlite3.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>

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

// Refuses, before SQLite creates or changes anything, a profile the game could read but
// never write: SQLite would otherwise make its -wal and -shm files beside it with the file's
// own read-only mode, and no write would succeed even once the file is writable again.
bool CheckWritable(const std::string& path, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code code;
    const fs::path file(path);
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        error =
            "the folder " + folder.string() + " cannot be written (" + std::strerror(errno) + ")";
        return false;
    }
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const fs::path part(path + suffix);
        fs::file_status status = fs::symlink_status(part, code);
        if (!fs::exists(status)) continue;
        if (!fs::is_regular_file(status)) {
            error = part.string() + " is not a plain file";
            return false;
        }
        if (access(part.c_str(), R_OK | W_OK) != 0) {
            error = part.string() + " is read-only (" + std::strerror(errno) + ")";
            return false;
        }
    }
    return true;
}

// Our one table, as every profile since the first has held it. SQLite keeps the statement
// that made a table, from "CREATE TABLE " on, with "IF NOT EXISTS" dropped.
constexpr std::string_view kProfileTable =
    "profile (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID";

// A database that holds anything but our one table, exactly as we make it, belongs to someone
// else: it is refused before it is switched to WAL or given a table of ours. Column names
// alone are not enough: another key type, a value affinity, a rowid, a collation, a check or
// a default would make saves fail or read back other values.
bool CheckSchema(sqlite3* db, std::string& error) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT type, name, sql FROM sqlite_master", -1, &statement,
                           nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        return false;
    }
    const std::string ours_sql = "CREATE TABLE " + std::string(kProfileTable);
    bool ours = true;
    int rc = SQLITE_OK;
    while (ours && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
        const std::string type = ColumnText(statement, 0);
        const std::string name = ColumnText(statement, 1);
        if (type != "table" || name != "profile") {
            error = "it holds " + type + " '" + name + "', so it is not a mergefield profile";
            ours = false;
        } else if (const std::string sql = ColumnText(statement, 2); sql != ours_sql) {
            // Shown cut short: the statement is someone else's text, of any length.
            error = "its table 'profile' is not a mergefield profile's (" +
                    (sql.size() <= 120 ? sql : sql.substr(0, 117) + "...") + ")";
            ours = false;
        }
    }
    if (ours && rc != SQLITE_DONE) {
        error = sqlite3_errmsg(db);
        ours = false;
    }
    sqlite3_finalize(statement);
    return ours;
}

bool Configure(sqlite3* db, std::string& error) {
    std::string row;
    // The game is the file's only user while it runs: holding the lock spares two lock
    // round trips per commit, and set before the first read it keeps the WAL index in
    // memory, so no -shm file is made. Another process trying the file meanwhile gets
    // "database is locked" and falls back instead of racing the game. Setting it writes
    // nothing.
    if (!RunSingle(db, "PRAGMA locking_mode=EXCLUSIVE", row, error)) return false;
    // Checked before anything writes to the file, so a damaged file stays as it was.
    if (!RunSingle(db, "PRAGMA quick_check", row, error)) return false;
    if (row != "ok") {
        error = "the database is damaged (" + row + ")";
        return false;
    }
    if (!CheckSchema(db, error)) return false;
    if (sqlite3_db_readonly(db, "main") == 1) {
        error = "the file is read-only";
        return false;
    }
    if (!RunSingle(db, "PRAGMA journal_mode=WAL", row, error)) return false;
    if (row != "wal") {
        error = "WAL journal mode is unavailable (" + row + ")";
        return false;
    }
    return RunSingle(db, "PRAGMA synchronous=NORMAL", row, error) &&
           RunSingle(db, ("CREATE TABLE IF NOT EXISTS " + std::string(kProfileTable)).c_str(), row,
                     error);
}

bool StepDone(sqlite3_stmt* statement) {
    ResetOnExit reset(statement);
    return sqlite3_step(statement) == SQLITE_DONE;
}

}  // namespace

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::string& path, std::string& error) {
    if (!CheckWritable(path, error)) return nullptr;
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
        {&upsert_,
         "INSERT INTO profile (key, value) VALUES (?1, ?2) "
         "ON CONFLICT (key) DO UPDATE SET value = excluded.value"},
        {&all_, "SELECT key, value FROM profile ORDER BY key"},
        {&begin_, "BEGIN IMMEDIATE"},
        {&commit_, "COMMIT"},
        {&rollback_, "ROLLBACK"},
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
    for (sqlite3_stmt* statement : {upsert_, all_, begin_, commit_, rollback_})
        sqlite3_finalize(statement);
    sqlite3_close(db_);
}

bool SqliteStore::ReadAll(std::vector<KeyValueStore::Entry>& out, std::string& error) {
    ResetOnExit reset(all_);
    out.clear();
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(all_)) == SQLITE_ROW) {
        KeyValueStore::Entry entry;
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
    if (rc == SQLITE_DONE) return true;
    error = sqlite3_errmsg(db_);
    return false;
}

bool SqliteStore::Write(std::span<const KeyValueStore::Entry* const> changes, std::string& error) {
    if (!StepDone(begin_)) return Fail(error);
    for (const KeyValueStore::Entry* entry : changes) {
        ResetOnExit reset(upsert_);
        BindKey(upsert_, entry->key);
        if (entry->is_int)
            sqlite3_bind_int64(upsert_, 2, entry->int_value);
        else
            sqlite3_bind_text(upsert_, 2, entry->string_value.data(),
                              static_cast<int>(entry->string_value.size()), SQLITE_STATIC);
        if (sqlite3_step(upsert_) != SQLITE_DONE) return Fail(error);
    }
    if (!StepDone(commit_)) return Fail(error);
    return true;
}

bool SqliteStore::Fail(std::string& error) {
    error = sqlite3_errmsg(db_);
    sqlite3_reset(upsert_);
    // A failed COMMIT may have rolled back already; otherwise nothing of this write stays.
    if (sqlite3_get_autocommit(db_) == 0) StepDone(rollback_);
    return false;
}

}  // namespace mf
