#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/store_backend.h"

struct sqlite3;
struct sqlite3_stmt;

namespace mf {

// The profile on disk: one SQLite file in WAL mode, one row per key. Each Write is one
// transaction, so a killed process leaves the file as the last finished Write left it;
// synchronous=NORMAL leaves only a power cut able to drop the last commits. The file is held
// with an exclusive lock while open: one game (or tool) uses a profile at a time.
class SqliteStore final : public StoreBackend {
public:
    // Nothing, with the reason, when the file cannot be opened, is read-only, is not a sound
    // database or is not a profile of ours; such a file (and its folder) is left exactly as it
    // was: every check is made before anything is written.
    static std::unique_ptr<SqliteStore> Open(const std::string& path, std::string& error);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    // Every stored row this store could have written, sorted by key.
    bool ReadAll(std::vector<KeyValueStore::Entry>& out, std::string& error);
    bool Write(std::span<const KeyValueStore::Entry* const> changes, std::string& error) override;

private:
    explicit SqliteStore(sqlite3* db) : db_(db) {}
    bool Prepare(std::string& error);
    bool Fail(std::string& error);

    sqlite3* db_;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* all_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
};

}  // namespace mf
