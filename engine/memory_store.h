#pragma once

#include <map>
#include <string>

#include "platform/key_value_store.h"

namespace mf {

// The store for tests and for a profile that cannot be saved: lives as long as the object.
class MemoryStore final : public KeyValueStore {
public:
    int32_t GetInt(std::string_view key, int32_t default_value) const override;
    void SetInt(std::string_view key, int32_t value) override;
    std::string GetString(std::string_view key, std::string_view default_value) const override;
    void SetString(std::string_view key, std::string_view value) override;
    bool HasKey(std::string_view key) const override;
    std::vector<Entry> Entries() const override;
    bool Commit(std::string& error) override;

private:
    std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace mf
