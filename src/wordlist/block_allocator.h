// An allocator for the one block that holds every word: blocks of 2 MB and more are placed on
// 2 MB boundaries and the system is asked to back them with huge pages, so that filling a 60 MB
// list costs a few dozen page faults instead of fifteen thousand.
#pragma once

#include <cstddef>
#include <new>

namespace keldo {

namespace block {
// Throws std::bad_alloc when the memory is not there.
void* allocate(std::size_t bytes);
void release(void* block, std::size_t bytes) noexcept;
}  // namespace block

template <typename T>
struct BlockAllocator {
    using value_type = T;

    BlockAllocator() = default;
    template <typename U>
    BlockAllocator(const BlockAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) { return static_cast<T*>(block::allocate(count * sizeof(T))); }
    void deallocate(T* pointer, std::size_t count) noexcept { block::release(pointer, count * sizeof(T)); }

    template <typename U>
    bool operator==(const BlockAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace keldo
