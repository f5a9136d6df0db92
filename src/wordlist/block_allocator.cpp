#include "wordlist/block_allocator.h"

#include <sys/mman.h>

#include <cstdlib>

namespace keldo::block {

namespace {
constexpr std::size_t hugePage = std::size_t{2} << 20;
}

void* allocate(std::size_t bytes) {
    if (bytes < hugePage) return ::operator new(bytes);
    const std::size_t rounded = (bytes + hugePage - 1) / hugePage * hugePage;
    void* block = std::aligned_alloc(hugePage, rounded);
    if (block == nullptr) throw std::bad_alloc();
    // Advice only: where the system has no huge pages the block works the same, just slower.
    ::madvise(block, rounded, MADV_HUGEPAGE);
    return block;
}

void release(void* block, std::size_t bytes) noexcept {
    if (bytes < hugePage) {
        ::operator delete(block);
    } else {
        std::free(block);
    }
}

}  // namespace keldo::block
