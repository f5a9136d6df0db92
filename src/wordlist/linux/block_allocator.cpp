#include "wordlist/block_allocator.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <new>

namespace keldo::block {

namespace {

constexpr std::size_t hugePage = std::size_t{2} << 20;

std::size_t pageSize() {
    static const auto size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return size;
}

std::size_t pagesFor(std::size_t bytes) { return (bytes + pageSize() - 1) & ~(pageSize() - 1); }

}  // namespace

void* allocate(std::size_t bytes) {
    if (bytes < hugePage) {
        void* block = ::operator new(bytes);
        prefault(block, bytes);
        return block;
    }
    // Mapped on its own from a 2 MB boundary to the page of its last byte: the huge pages hold
    // the whole 2 MB stretches, and the part of one left at the end takes small pages only as it
    // is filled.
    const std::size_t length = pagesFor(bytes);
    void* area = ::mmap(nullptr, length + hugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) throw std::bad_alloc();
    const auto areaStart = reinterpret_cast<std::uintptr_t>(area);
    const std::uintptr_t start = (areaStart + hugePage - 1) & ~(hugePage - 1);
    const std::uintptr_t end = start + length;
    if (start > areaStart) ::munmap(area, start - areaStart);
    ::munmap(reinterpret_cast<void*>(end), areaStart + length + hugePage - end);
    // Advice only: where the system has no huge pages the block works the same, just slower.
    ::madvise(reinterpret_cast<void*>(start), length, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(start);
}

void prefault(void* start, std::size_t bytes) noexcept {
#if defined(MADV_POPULATE_WRITE)
    const std::uintptr_t mask = pageSize() - 1;
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(start) + mask) & ~mask;
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(start) + bytes) & ~mask;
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
        ::munmap(block, pagesFor(bytes));
    }
}

}  // namespace keldo::block
