#pragma once

#include <cstddef>

namespace mf {

namespace detail {
// Blocks kept by size for reuse (engine/block_pool.cpp). Main thread only, as the scene is.
void* TakeBlock(std::size_t size);
void GiveBlock(void* block, std::size_t size) noexcept;
}  // namespace detail

// An allocator drawing on the pool of blocks that scene objects and components come from, for
// the small lists every object holds: a scene load builds the lists the last one gave back.
template <class T>
class BlockAllocator {
public:
    using value_type = T;

    BlockAllocator() = default;
    template <class U>
    BlockAllocator(const BlockAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) { return static_cast<T*>(detail::TakeBlock(count * sizeof(T))); }
    void deallocate(T* items, std::size_t count) noexcept {
        detail::GiveBlock(items, count * sizeof(T));
    }

    template <class U>
    bool operator==(const BlockAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace mf
