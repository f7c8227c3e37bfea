#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mf {

// The persistent store of the player's profile: 32-bit integers and strings under string
// keys. A read of an absent key yields the caller's default. A key holds one type: reading it
// as the other type yields the default. Reads and writes are served from memory; writes reach
// disk at the next Commit, which the frame loop makes at the end of every frame (and hosts at
// quit), so one game action is all or nothing on disk. Main thread only.
class KeyValueStore {
public:
    struct Entry {
        std::string key;
        bool is_int = true;
        int32_t int_value = 0;
        std::string string_value;

        bool operator==(const Entry&) const = default;
    };

    virtual ~KeyValueStore() = default;

    virtual int32_t GetInt(std::string_view key, int32_t default_value) const = 0;
    virtual void SetInt(std::string_view key, int32_t value) = 0;
    virtual std::string GetString(std::string_view key, std::string_view default_value) const = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    virtual bool HasKey(std::string_view key) const = 0;
    // Every stored key with its value, sorted by key (for tools and the scenario dump).
    virtual std::vector<Entry> Entries() const = 0;

    // Makes every change since the last commit durable, in one transaction: all or none.
    // False, with the reason in `error`, keeps the changes pending for the next commit.
    virtual bool Commit(std::string& error) = 0;
    // True once for each run of failed commits: the moment to tell the player that progress
    // cannot be saved. False again until a commit succeeds and a later one fails.
    virtual bool TakeNewSaveFailure() = 0;
};

}  // namespace mf
