#include "engine/block_pool.h"

#include <new>

#include "platform/block_allocator.h"

// clang tells of AddressSanitizer through __has_feature only.
#if defined(__SANITIZE_ADDRESS__)
#define MF_BLOCK_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MF_BLOCK_POOL_OFF 1
#endif
#endif

namespace mf {

BlockPool& BlockPool::Instance() {
    // Made once and never destroyed, so that an object deleted during static destruction
    // still finds it; the blocks it holds stay reachable from it.
    static BlockPool* pool = new BlockPool;
    return *pool;
}

#if defined(MF_BLOCK_POOL_OFF)
void* BlockPool::Take(std::size_t size) {
    return ::operator new(size);
}

void BlockPool::Give(void* block, std::size_t) noexcept {
    ::operator delete(block);
}
#else
void* BlockPool::Take(std::size_t size) {
    const std::size_t cls = ClassOf(size);
    if (cls >= kClasses) return ::operator new(size);
    std::vector<void*>& free = free_[cls];
    if (free.empty()) return ::operator new(cls* kGranule);
    void* block = free.back();
    free.pop_back();
    return block;
}

void BlockPool::Give(void* block, std::size_t size) noexcept {
    const std::size_t cls = ClassOf(size);
    if (cls >= kClasses) {
        ::operator delete(block);
        return;
    }
    // Grows only to the most blocks of this size alive at once.
    try {
        free_[cls].push_back(block);
    } catch (...) {
        ::operator delete(block);
    }
}
#endif

namespace detail {

void* TakeBlock(std::size_t size) {
    return BlockPool::Instance().Take(size);
}

void GiveBlock(void* block, std::size_t size) noexcept {
    BlockPool::Instance().Give(block, size);
}

}  // namespace detail

}  // namespace mf
