/*
 * Keeps the whole store in memory and writes changed entries to a backend in batches. Reads and
 * writes touch the slots alone; a write that alters a value puts its slot on the changed list, and
 * Commit hands that list to the backend. A failed commit keeps the list for the next try. Failures
 * are logged once per run of failures and flagged for TakeNewSaveFailure.
 */
#include "engine/cached_store.h"

#include <utility>

#include "platform/log.h"

namespace mf {

CachedStore::CachedStore(std::vector<Entry> loaded, std::unique_ptr<StoreBackend> backend)
    : backend_(std::move(backend)) {
    for (Entry& entry : loaded) {
        // The key is copied first because the entry itself is moved into the slot below. If a key
        // is loaded twice, the later entry wins. Loaded slots start unchanged, so they are not
        // written back.
        std::string key = entry.key;
        slots_.insert_or_assign(std::move(key), Slot{std::move(entry), false});
    }
}

// A key that holds a string counts as absent here and gives the default; GetString treats integers
// the same way.
int32_t CachedStore::GetInt(std::string_view key, int32_t default_value) const {
    auto it = slots_.find(key);
    return it != slots_.end() && it->second.entry.is_int ? it->second.entry.int_value
                                                         : default_value;
}

std::string CachedStore::GetString(std::string_view key, std::string_view default_value) const {
    auto it = slots_.find(key);
    return it != slots_.end() && !it->second.entry.is_int ? it->second.entry.string_value
                                                          : std::string(default_value);
}

// A write that stores what the key holds already changes nothing, and costs no copy.
void CachedStore::SetInt(std::string_view key, int32_t value) {
    auto it = slots_.find(key);
    if (it != slots_.end() && it->second.entry.is_int && it->second.entry.int_value == value)
        return;
    Slot& slot = it != slots_.end() ? it->second : Add(key);
    slot.entry.is_int = true;
    slot.entry.int_value = value;
    // Empties the other type's value, so a key that changes type keeps nothing of its old content.
    slot.entry.string_value.clear();
    MarkChanged(slot);
}

void CachedStore::SetString(std::string_view key, std::string_view value) {
    auto it = slots_.find(key);
    if (it != slots_.end() && !it->second.entry.is_int && it->second.entry.string_value == value)
        return;
    Slot& slot = it != slots_.end() ? it->second : Add(key);
    slot.entry.is_int = false;
    slot.entry.int_value = 0;
    slot.entry.string_value.assign(value);
    MarkChanged(slot);
}

CachedStore::Slot& CachedStore::Add(std::string_view key) {
    std::string name(key);
    Slot slot;
    slot.entry.key = name;
    return slots_.emplace(std::move(name), std::move(slot)).first->second;
}

void CachedStore::MarkChanged(Slot& slot) {
    // The flag keeps a slot on the list once: three writes to one key before a commit make one
    // batch entry with the last value.
    if (slot.changed) return;
    slot.changed = true;
    // The list holds pointers, so slots_ must keep its elements in place when others are added.
    changed_.push_back(&slot);
}

bool CachedStore::HasKey(std::string_view key) const {
    return slots_.find(key) != slots_.end();
}

std::vector<KeyValueStore::Entry> CachedStore::Entries() const {
    std::vector<Entry> out;
    out.reserve(slots_.size());
    for (const auto& [key, slot] : slots_) out.push_back(slot.entry);
    return out;
}

bool CachedStore::Commit(std::string& error) {
    error.clear();
    if (changed_.empty()) return true;
    bool ok = true;
    // Without a backend the store lives in memory alone and a commit counts as successful.
    if (backend_) {
        batch_.clear();
        for (const Slot* slot : changed_) batch_.push_back(&slot->entry);
        ok = backend_->Write(batch_, error);
    }
    if (!ok) {
        // Logs at the first failure of a run; a successful commit resets failing_, so a later
        // failure is logged again.
        if (!failing_) {
            // A profile refused at start-up said so then; its commits are not retried.
            if (backend_->MayRecover())
                log::Error(
                    "profile: progress cannot be saved ({}); the game goes on and tries again",
                    error);
            else
                log::Error("profile: progress is not saved this session ({})", error);
            failure_untold_ = true;
        }
        failing_ = true;
        return false;
    }
    if (failing_) log::Info("profile: progress is saved again");
    failing_ = false;
    ++saved_count_;
    // The flags must be reset along with the list: a slot still marked would be skipped by
    // MarkChanged, and its later writes would never be committed.
    for (Slot* slot : changed_) slot->changed = false;
    changed_.clear();
    return true;
}

// Tracks a second stage of saving with its own flag, so a failure here and a failed commit are
// logged independently. Both raise the same failure_untold_.
void CachedStore::ReportLastingWrite(bool ok, std::string_view reason) {
    if (ok) {
        if (copy_failing_) log::Info("profile: progress is stored again");
        copy_failing_ = false;
        return;
    }
    if (!copy_failing_) {
        log::Error(
            "profile: progress cannot be stored ({}); the game goes on and tries again at "
            "the next save",
            reason);
        failure_untold_ = true;
    }
    copy_failing_ = true;
}

// Reads and clears the flag in one step, so a failure is handed out once.
bool CachedStore::TakeNewSaveFailure() {
    return std::exchange(failure_untold_, false);
}

}  // namespace mf
