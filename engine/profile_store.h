#pragma once

#include <memory>
#include <string>

#include "engine/cached_store.h"

namespace mf {

// Opens the player's profile in the data folder. When profile.db cannot be used the game
// still starts, on the values in memory, and says so: every commit then fails with the
// reason (the game shows its notice), and the file is never deleted or overwritten.
class ProfileStore {
public:
    static constexpr const char* kFileName = "profile.db";

    struct Opened {
        std::unique_ptr<CachedStore> store;  // never null
        bool persistent = false;
        std::string path;     // the profile file, or empty when no folder could be named
        std::string warning;  // why progress will not be saved; empty when persistent
    };

    static Opened Open(const std::string& data_folder);
    // The profile in `data_folder` refused without touching it, for a reason the host knows
    // (another tab of the browser build holds it): the same warning and notice as a file that
    // cannot be used.
    static Opened Refused(const std::string& data_folder, const std::string& reason);
    // The profile file itself, its rows read into memory; nothing, with the reason, when it
    // cannot be used.
    static std::unique_ptr<CachedStore> OpenFile(const std::string& path, std::string& error);

private:
    // `made_now`: the file was not there before this start tried it, so the warning does not
    // claim it was left as it was.
    static Opened Unusable(std::string path, const std::string& error, bool made_now = false);
    // Gives `opened` a store in memory whose every commit fails with `error`, and logs the
    // warning.
    static void InMemoryOnly(Opened& opened, const std::string& error);
};

}  // namespace mf
