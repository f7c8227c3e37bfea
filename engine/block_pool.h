#pragma once

#include <cstddef>
#include <vector>

namespace mf {

// Memory for scene objects and components, which come and go by the thousand with every
// scene load: freed blocks are kept by size and handed out again instead of going back to the
// heap, so that the next scene's build takes the blocks the last one gave back; the lists they
// hold draw on it through BlockAllocator. Main thread only, as the scene is. Under AddressSanitizer
// every block is its own allocation, so that an object used after its deletion is caught instead of
// landing in a reused block.
class BlockPool {
public:
    static BlockPool& Instance();

    void* Take(std::size_t size);
    void Give(void* block, std::size_t size) noexcept;

private:
    static constexpr std::size_t kGranule = 16;
    static constexpr std::size_t kClasses = 64;  // blocks up to 1 KiB are kept
    static std::size_t ClassOf(std::size_t size) { return (size + kGranule - 1) / kGranule; }

    BlockPool() = default;
    std::vector<void*> free_[kClasses];
};

}  // namespace mf
