/*
 * Creates the scene pool on first use and routes block requests to it.
 */
#include "engine/block_pool.h"

#include "platform/block_allocator.h"

namespace mf {

ScenePool& TheScenePool() {
    static ScenePool* pool = new ScenePool;
    return *pool;
}

namespace detail {

void* TakeBlock(std::size_t size) {
    return TheScenePool().Take(size);
}

// `size` must be the one passed to `TakeBlock`, because it selects the free list.
void GiveBlock(void* block, std::size_t size) noexcept {
    TheScenePool().Give(block, size);
}

}  // namespace detail

}  // namespace mf
