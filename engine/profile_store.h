#pragma once

#include <memory>
#include <string>

#include "platform/key_value_store.h"

namespace mf {

// Opens the player's profile in the data folder. When profile.db cannot be used the game
// still starts, on a store in memory, and says so: progress is then not saved, and the file
// is never deleted or overwritten.
class ProfileStore {
public:
    static constexpr const char* kFileName = "profile.db";

    struct Opened {
        std::unique_ptr<KeyValueStore> store;  // never null
        bool persistent = false;
        std::string path;     // the profile file, or empty when no folder could be named
        std::string warning;  // why progress will not be saved; empty when persistent
    };

    static Opened Open(const std::string& data_folder);
};

}  // namespace mf
