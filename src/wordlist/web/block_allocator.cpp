#include "wordlist/block_allocator.h"

namespace keldo::block {

// A page's memory is the program's one heap, with no pages to place, map or advise: a block is
// taken from it and given back whole. (Its mmap cannot unmap part of a mapping, so the terminal
// program's way of placing a large block would lose the block at every run.)

void* allocate(std::size_t bytes) { return ::operator new(bytes); }

void release(void* block, std::size_t bytes) noexcept {
    static_cast<void>(bytes);
    ::operator delete(block);
}

void prefault(void* start, std::size_t bytes) noexcept {
    static_cast<void>(start);
    static_cast<void>(bytes);
}

}  // namespace keldo::block
