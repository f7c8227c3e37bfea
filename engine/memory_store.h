#pragma once

#include "engine/cached_store.h"

namespace mf {

// The store for tests and throw-away runs: lives as long as the object, and every commit
// succeeds.
class MemoryStore final : public CachedStore {};

}  // namespace mf
