/*
 * Implements KeyValueStore on a map from key to either an integer or a string, so a test needs no
 * profile file. Setters replace whatever the key held, its type included, and getters fall back to
 * the caller's default when the key is absent or holds the other type. Contents last as long as
 * the object.
 */
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/key_value_store.h"

namespace mf::test {

// The profile store kept in memory, for tests.
class MemoryStore : public KeyValueStore {
public:
    int32_t GetInt(std::string_view key, int32_t default_value) const override {
        auto it = values_.find(std::string(key));
        // No conversion between types: after SetString("coin", "5"), GetInt("coin", 3) returns 3.
        if (it == values_.end() || !std::holds_alternative<int32_t>(it->second))
            return default_value;
        return std::get<int32_t>(it->second);
    }
    void SetInt(std::string_view key, int32_t value) override { values_[std::string(key)] = value; }
    std::string GetString(std::string_view key, std::string_view default_value) const override {
        auto it = values_.find(std::string(key));
        if (it == values_.end() || !std::holds_alternative<std::string>(it->second))
            return std::string(default_value);
        return std::get<std::string>(it->second);
    }
    void SetString(std::string_view key, std::string_view value) override {
        values_[std::string(key)] = std::string(value);
    }
    // True for either type, so a key can exist while a getter of the other type still returns its
    // default.
    bool HasKey(std::string_view key) const override {
        return values_.count(std::string(key)) != 0;
    }
    // Copies in ascending key order, as the map keeps them; later writes do not change a returned
    // list.
    std::vector<Entry> Entries() const override {
        std::vector<Entry> entries;
        for (const auto& [key, value] : values_) {
            Entry e{key, std::holds_alternative<int32_t>(value), 0, {}};
            if (e.is_int)
                e.int_value = std::get<int32_t>(value);
            else
                e.string_value = std::get<std::string>(value);
            entries.push_back(std::move(e));
        }
        return entries;
    }

private:
    std::map<std::string, std::variant<int32_t, std::string>> values_;
};

}  // namespace mf::test
