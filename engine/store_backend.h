#pragma once

#include <span>
#include <string>

#include "platform/key_value_store.h"

namespace mf {

// Where a CachedStore's commits go: the profile file, or a double in tests.
class StoreBackend {
public:
    virtual ~StoreBackend() = default;
    // Stores every entry (replacing earlier values of its key) in one transaction: all of them
    // or none. False, with the reason, when nothing was stored.
    virtual bool Write(std::span<const KeyValueStore::Entry* const> changes,
                       std::string& error) = 0;
    // False for a backend whose writes all fail for good (a profile that could not be
    // opened): its failed commits are not a spell that a later commit may end.
    virtual bool MayRecover() const { return true; }
};

}  // namespace mf
