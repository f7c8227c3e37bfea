/*
 * Opens the saved profile and hands back a store the game can run on even when the file fails.
 * Open makes the folder and tries the database through OpenFile; success gives a cache backed by
 * the file, while failure ends in InMemoryOnly, an empty cache over a backend that refuses writes.
 * Refused joins that failure path without opening the file. The warning must be complete before
 * InMemoryOnly runs, because it is logged there.
 */
#include "engine/profile_store.h"

#include <filesystem>
#include <system_error>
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
    // The reason is fixed at construction, so a repeated write would fail the same way.
    bool MayRecover() const override { return false; }

private:
    std::string reason_;
};

// Whether the profile or any file SQLite keeps beside it is there.
bool AnyPartExists(const std::string& path) {
    // With an error code a failed lookup does not throw, and that part counts as absent. Links are
    // not followed, so a dangling symlink counts as present.
    std::error_code code;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        if (std::filesystem::exists(std::filesystem::symlink_status(path + suffix, code)))
            return true;
    return false;
}

}  // namespace

std::unique_ptr<CachedStore> ProfileStore::OpenFile(const std::string& path, std::string& error) {
    std::unique_ptr<SqliteStore> file = SqliteStore::Open(path, error);
    std::vector<KeyValueStore::Entry> rows;
    // A file that opens but cannot be read fails too; returning here destroys the SqliteStore and
    // drops the rows.
    if (!file || !file->ReadAll(rows, error)) return nullptr;
    return std::make_unique<CachedStore>(std::move(rows), std::move(file));
}

ProfileStore::Opened ProfileStore::Open(const std::string& data_folder) {
    Opened opened;
    std::string error;
    if (DataFolder::Create(data_folder, error)) {
        opened.path = data_folder + "/" + kFileName;
        // Taken before OpenFile, since opening may create the file: absent before and present
        // after makes made_now true.
        const bool existed = AnyPartExists(opened.path);
        if (auto store = OpenFile(opened.path, error)) {
            opened.store = std::move(store);
            opened.persistent = true;
            return opened;
        }
        // Nothing is deleted, not even a file this start made: another process may have made
        // it meanwhile.
        const bool made_now = !existed && AnyPartExists(opened.path);
        return Unusable(std::move(opened.path), error, made_now);
    }
    // Without a folder there is no file to name, so path stays empty.
    opened.warning = error + "; progress will NOT be saved this session.";
    InMemoryOnly(opened, error);
    return opened;
}

ProfileStore::Opened ProfileStore::Refused(const std::string& data_folder,
                                           const std::string& reason) {
    return Unusable(data_folder + "/" + kFileName, reason);
}

ProfileStore::Opened ProfileStore::Unusable(std::string path, const std::string& error,
                                            bool made_now) {
    Opened opened;
    opened.path = std::move(path);
    opened.warning = "cannot use the profile " + opened.path + " (" + error +
                     "); progress will NOT be saved this session. ";
    if (made_now)
        opened.warning += "The file was made by this start and holds no progress.";
    else if (AnyPartExists(opened.path))
        opened.warning += "The file was left untouched.";
    else
        opened.warning += "No file was made.";
    InMemoryOnly(opened, error);
    return opened;
}

void ProfileStore::InMemoryOnly(Opened& opened, const std::string& error) {
    opened.store = std::make_unique<CachedStore>(
        std::vector<KeyValueStore::Entry>{},
        std::make_unique<Unavailable>("the profile cannot be used: " + error));
    log::Error("{}", opened.warning);
}

}  // namespace mf
