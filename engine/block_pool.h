#pragma once

#include <cstddef>
#include <new>
#include <vector>

// Whether AddressSanitizer watches this build: gcc says so through __SANITIZE_ADDRESS__,
// clang through __has_feature only.
#if defined(__SANITIZE_ADDRESS__)
#define MF_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MF_ADDRESS_SANITIZER 1
#endif
#endif

namespace mf {

// Freed blocks kept by size class and handed out again instead of going back to the heap, for
// memory that comes and goes by the thousand: scene objects and components with every scene
// load, routine frames with every routine. Main thread only, as the scene is. Under
// AddressSanitizer every block is its own allocation, so that a block used after its release
// is caught instead of landing in a reused one.
template <std::size_t Granule, std::size_t Classes>
class BlockPool {
public:
    void* Take(std::size_t size) {
#if defined(MF_ADDRESS_SANITIZER)
        return ::operator new(size);
#else
        const std::size_t cls = ClassOf(size);
        if (cls >= Classes) return ::operator new(size);
        std::vector<void*>& free = free_[cls];
        if (free.empty()) return ::operator new(cls* Granule);
        void* block = free.back();
        free.pop_back();
        return block;
#endif
    }

    void Give(void* block, std::size_t size) noexcept {
#if defined(MF_ADDRESS_SANITIZER)
        static_cast<void>(size);
        ::operator delete(block);
#else
        const std::size_t cls = ClassOf(size);
        if (cls >= Classes) {
            ::operator delete(block);
            return;
        }
        // Grows only to the most blocks of this size alive at once.
        try {
            free_[cls].push_back(block);
        } catch (...) {
            ::operator delete(block);
        }
#endif
    }

private:
    static std::size_t ClassOf(std::size_t size) {
        return (size + Granule - 1) / Granule;
    }

    std::vector<void*> free_[Classes];
};

// The scene's pool: objects, components and the small lists they hold (BlockAllocator), in
// 16-byte classes up to 1 KiB. Made once and never destroyed, so that an object deleted
// during static destruction still finds it; the blocks it holds stay reachable from it.
using ScenePool = BlockPool<16, 64>;
ScenePool& TheScenePool();

}  // namespace mf
