/*
 * Loads the profile's rows from SQLite into a cached store, or falls back to an empty one whose
 * backend refuses writes. A folder failure, a file failure and a refusal by the host all end in
 * InMemoryOnly, so callers get a store either way and tell the cases apart by persistent and
 * warning.
 */
#include "engine/profile_store.h"

#include <utility>
#include <vector>

#include "engine/data_folder.h"
#include "engine/sqlite_store.h"
#include "platform/log.h"

namespace mf {
namespace {

// Stands for a profile file that could not be opened: nothing ever reaches disk.
class Unavailable final : public StoreBackend {
public:
    explicit Unavailable(std::string reason) : reason_(std::move(reason)) {}
    bool Write(std::span<const KeyValueStore::Entry* const>, std::string& error) override {
        error = reason_;
        return false;
    }

private:
    std::string reason_;
};

}  // namespace

std::unique_ptr<CachedStore> ProfileStore::OpenFile(const std::string& path, std::string& error) {
    std::unique_ptr<SqliteStore> file = SqliteStore::Open(path, error);
    std::vector<KeyValueStore::Entry> rows;
    // Whichever step failed has the error; on a failed read the opened file is released on return.
    if (!file || !file->ReadAll(rows, error)) return nullptr;
    return std::make_unique<CachedStore>(std::move(rows), std::move(file));
}

ProfileStore::Opened ProfileStore::Open(const std::string& data_folder) {
    Opened opened;
    std::string error;
    if (DataFolder::Create(data_folder, error)) {
        opened.path = data_folder + "/" + kFileName;
        if (auto store = OpenFile(opened.path, error)) {
            opened.store = std::move(store);
            opened.persistent = true;
            return opened;
        }
        // This Opened is abandoned: Unusable builds a new one around the path.
        return Unusable(std::move(opened.path), error);
    }
    // The path stays empty here, since it is set only once the folder exists.
    opened.warning = error + "; progress will NOT be saved this session.";
    InMemoryOnly(opened, error);
    return opened;
}

ProfileStore::Opened ProfileStore::Refused(const std::string& data_folder,
                                           const std::string& reason) {
    return Unusable(data_folder + "/" + kFileName, reason);
}

ProfileStore::Opened ProfileStore::Unusable(std::string path, const std::string& error) {
    Opened opened;
    opened.path = std::move(path);
    // Reads opened.path because the parameter has just been moved from.
    opened.warning = "cannot use the profile " + opened.path + " (" + error +
                     "); progress will NOT be saved this session. The file was left untouched.";
    InMemoryOnly(opened, error);
    return opened;
}

void ProfileStore::InMemoryOnly(Opened& opened, const std::string& error) {
    // The warning must be filled in before this call, which logs it; persistent keeps its default
    // of false.
    opened.store = std::make_unique<CachedStore>(
        std::vector<KeyValueStore::Entry>{},
        std::make_unique<Unavailable>("the profile cannot be used: " + error));
    log::Error("{}", opened.warning);
}

}  // namespace mf
