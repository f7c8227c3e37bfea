/*
 * Lists scenes by build index, each with a name and a builder, and looks them up again.
 */
#include "platform/scene_registry.h"

#include "platform/assert.h"

namespace mf {

void SceneRegistry::Register(int build_index, std::string name, Builder build) {
    MF_ASSERT(build_index >= 0, "scene build indices start at 0");
    MF_ASSERT(Find(build_index) == nullptr,
              "a scene is already registered under this build index: give each scene its own");
    MF_ASSERT(static_cast<bool>(build), "a scene needs a builder function");
    entries_.push_back(Entry{build_index, std::move(name), std::move(build)});
}

// Returns null for an unknown index, which is how Register tells that an index is still free.
const SceneRegistry::Entry* SceneRegistry::Find(int build_index) const {
    for (const Entry& entry : entries_)
        if (entry.build_index == build_index) return &entry;
    return nullptr;
}

}  // namespace mf
