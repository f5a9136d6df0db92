// An allocator for the blocks that hold every word and the table of them, which are filled as soon
// as they are made: blocks of 2 MB and more are placed on 2 MB boundaries and the system is asked
// to back them with huge pages, so that filling a 60 MB list costs a few dozen page faults instead
// of fifteen thousand; the pages of smaller blocks are backed at once.
#pragma once

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace keldo {

namespace block {
// Throws std::bad_alloc when the memory is not there.
void* allocate(std::size_t bytes);
void release(void* block, std::size_t bytes) noexcept;

// Has the system back the whole pages within [start, start + bytes) at once: where every page is
// about to be written, one call costs less than a page fault on each. Advice only.
void prefault(void* start, std::size_t bytes) noexcept;
}  // namespace block

template <typename T>
struct BlockAllocator {
    using value_type = T;

    BlockAllocator() = default;
    template <typename U>
    BlockAllocator(const BlockAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) { return static_cast<T*>(block::allocate(count * sizeof(T))); }
    void deallocate(T* pointer, std::size_t count) noexcept { block::release(pointer, count * sizeof(T)); }

    // An element made without a value is left as it is (default-initialised), not zeroed: a table
    // sized at once is written entry by entry by whoever sized it, and one pass over it is enough.
    template <typename U>
    void construct(U* pointer) noexcept {
        ::new (static_cast<void*>(pointer)) U;
    }
    template <typename U, typename... Arguments>
    void construct(U* pointer, Arguments&&... arguments) {
        ::new (static_cast<void*>(pointer)) U(std::forward<Arguments>(arguments)...);
    }

    template <typename U>
    bool operator==(const BlockAllocator<U>&) const noexcept {
        return true;
    }
};

// A vector whose block comes from BlockAllocator.
template <typename T>
using BlockVector = std::vector<T, BlockAllocator<T>>;

}  // namespace keldo
