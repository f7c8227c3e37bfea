#pragma once

#include <memory>
#include <string>

#include "platform/key_value_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace mf {

// The profile on disk: one SQLite file in WAL mode, one row per key. Every write is its own
// committed transaction before the call returns, so a killed process loses nothing that was
// written; synchronous=NORMAL leaves only a power cut able to drop the last commits. The file
// is held with an exclusive lock while open: one game (or tool) uses a profile at a time.
class SqliteStore final : public KeyValueStore {
public:
    // Nothing, with the reason, when the file cannot be opened, is read-only or is not a
    // sound database; such a file is left exactly as it was.
    static std::unique_ptr<SqliteStore> Open(const std::string& path, std::string& error);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    int32_t GetInt(std::string_view key, int32_t default_value) const override;
    void SetInt(std::string_view key, int32_t value) override;
    std::string GetString(std::string_view key, std::string_view default_value) const override;
    void SetString(std::string_view key, std::string_view value) override;
    bool HasKey(std::string_view key) const override;
    std::vector<Entry> Entries() const override;
    bool Commit(std::string& error) override;

private:
    explicit SqliteStore(sqlite3* db) : db_(db) {}
    bool Prepare(std::string& error);
    void FinishWrite(std::string_view key);

    sqlite3* db_;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* has_ = nullptr;
    sqlite3_stmt* all_ = nullptr;
};

}  // namespace mf
