#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/store_backend.h"
#include "platform/key_value_store.h"

namespace mf {

// The profile as a unit of work: every value lives in memory once loaded, writes mark their
// key as changed, and Commit hands all changed keys to the backend in one transaction. Without
// a backend it is a plain store in memory whose commits always succeed.
class CachedStore : public KeyValueStore {
public:
    explicit CachedStore(std::vector<Entry> loaded = {},
                         std::unique_ptr<StoreBackend> backend = nullptr);

    int32_t GetInt(std::string_view key, int32_t default_value) const override;
    void SetInt(std::string_view key, int32_t value) override;
    std::string GetString(std::string_view key, std::string_view default_value) const override;
    void SetString(std::string_view key, std::string_view value) override;
    bool HasKey(std::string_view key) const override;
    std::vector<Entry> Entries() const override;
    bool Commit(std::string& error) override;
    bool TakeNewSaveFailure() override;

    bool has_pending_changes() const { return !changed_.empty(); }
    // True while the last commit failed: the newest values are in memory only.
    bool save_failing() const { return failing_; }
    // Commits that wrote something to the backend, so a host can mirror the file after each.
    uint64_t saved_count() const { return saved_count_; }
    // For a host whose backend writes land somewhere that lasts only once it copies them on
    // (the browser build's storage): how the last copy went. A failed copy is told as a
    // failed commit is, once per failing spell; commits that reach the backend meanwhile do
    // not end the spell, only a copy that lands does.
    void ReportLastingWrite(bool ok, std::string_view reason);

private:
    struct Slot {
        Entry entry;
        bool changed = false;
    };
    // A new key's slot, empty; its value is the caller's to set.
    Slot& Add(std::string_view key);
    void MarkChanged(Slot& slot);

    std::map<std::string, Slot, std::less<>> slots_;
    // Map nodes never move, so the changed slots can be listed by address.
    std::vector<Slot*> changed_;
    std::vector<const Entry*> batch_;
    std::unique_ptr<StoreBackend> backend_;
    bool failing_ = false;
    bool failure_untold_ = false;
    uint64_t saved_count_ = 0;
    bool copy_failing_ = false;
};

}  // namespace mf
