#include "wordlist/block_allocator.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace keldo::block {

namespace {
constexpr std::size_t hugePage = std::size_t{2} << 20;
}

void* allocate(std::size_t bytes) {
    if (bytes < hugePage) {
        void* block = ::operator new(bytes);
        prefault(block, bytes);
        return block;
    }
    const std::size_t rounded = (bytes + hugePage - 1) / hugePage * hugePage;
    void* block = std::aligned_alloc(hugePage, rounded);
    if (block == nullptr) throw std::bad_alloc();
    // Advice only: where the system has no huge pages the block works the same, just slower.
    ::madvise(block, rounded, MADV_HUGEPAGE);
    return block;
}

void prefault(void* start, std::size_t bytes) noexcept {
#if defined(MADV_POPULATE_WRITE)
    const std::uintptr_t pageSize = 4096;
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(start) + pageSize - 1) & ~(pageSize - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(start) + bytes) & ~(pageSize - 1);
    // Systems before Linux 5.14 refuse the advice, and the pages come one fault at a time.
    if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
    (void)start;
    (void)bytes;
#endif
}

void release(void* block, std::size_t bytes) noexcept {
    if (bytes < hugePage) {
        ::operator delete(block);
    } else {
        std::free(block);
    }
}

}  // namespace keldo::block
