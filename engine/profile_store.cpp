#include "engine/profile_store.h"

#include "engine/data_folder.h"
#include "engine/memory_store.h"
#include "engine/sqlite_store.h"
#include "platform/log.h"

namespace mf {

ProfileStore::Opened ProfileStore::Open(const std::string& data_folder) {
    Opened opened;
    std::string error;
    if (DataFolder::Create(data_folder, error)) {
        opened.path = data_folder + "/" + kFileName;
        if (auto store = SqliteStore::Open(opened.path, error)) {
            opened.store = std::move(store);
            opened.persistent = true;
            return opened;
        }
        opened.warning = "cannot use the profile " + opened.path + " (" + error +
                         "); progress will NOT be saved this session. The file was left "
                         "untouched.";
    } else {
        opened.warning = error + "; progress will NOT be saved this session.";
    }
    opened.store = std::make_unique<MemoryStore>();
    log::Error("{}", opened.warning);
    return opened;
}

}  // namespace mf
