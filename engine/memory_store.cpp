/*
 * Keeps integers and strings in one in-memory map, where a key holds a single type at a time.
 * Setters replace the whole entry, and getters fall back to the caller's default when the key is
 * absent or holds the other type.
 */
#include "engine/memory_store.h"

namespace mf {

int32_t MemoryStore::GetInt(std::string_view key, int32_t default_value) const {
    auto it = entries_.find(key);
    return it != entries_.end() && it->second.is_int ? it->second.int_value : default_value;
}

void MemoryStore::SetInt(std::string_view key, int32_t value) {
    // After SetInt("a", 5) and then SetString("a", "x"), GetInt("a", 7) returns 7. The key is
    // repeated inside the entry so that the copies handed out by Entries carry it.
    entries_[std::string(key)] =
        Entry{.key = std::string(key), .is_int = true, .int_value = value, .string_value = {}};
}

std::string MemoryStore::GetString(std::string_view key, std::string_view default_value) const {
    auto it = entries_.find(key);
    return it != entries_.end() && !it->second.is_int ? it->second.string_value
                                                      : std::string(default_value);
}

void MemoryStore::SetString(std::string_view key, std::string_view value) {
    entries_[std::string(key)] = Entry{.key = std::string(key),
                                       .is_int = false,
                                       .int_value = 0,
                                       .string_value = std::string(value)};
}

bool MemoryStore::HasKey(std::string_view key) const {
    return entries_.contains(key);
}

std::vector<KeyValueStore::Entry> MemoryStore::Entries() const {
    std::vector<Entry> out;
    out.reserve(entries_.size());
    for (const auto& [key, entry] : entries_) out.push_back(entry);
    return out;
}

bool MemoryStore::Commit(std::string& error) {
    // Nothing is written anywhere, so there is no failure to report; clearing removes any message
    // left from an earlier call.
    error.clear();
    return true;
}

}  // namespace mf
