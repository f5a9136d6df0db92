// The bytes of a word list 64 at a time, as bits: where items end and where only the item rules
// can read on. The item reader finds the common items by them; each classifier gives the same
// bits, the fastest one this processor has is chosen once.
#pragma once

#include <cstddef>
#include <cstdint>

namespace keldo {

// Bit i stands for byte i of a block of 64.
struct BlockBits {
    std::uint64_t ends = 0;  // comma, CR
    std::uint64_t odd = 0;   // double quote, NUL, 1Ah: only the item rules read around them
    std::uint64_t cr = 0;
    std::uint64_t lf = 0;
};

// Gives the bits of the `count` blocks of 64 bytes from `p` on in bits[0 .. count).
using BlockBitsOf = void (*)(const char* p, std::size_t count, BlockBits* bits);

// One byte at a time, everywhere.
void blockBitsByByte(const char* p, std::size_t count, BlockBits* bits);
#if defined(__SSE2__)
// Sixteen bytes a step.
void blockBitsSse2(const char* p, std::size_t count, BlockBits* bits);
#endif
#if defined(__x86_64__)
// Thirty-two bytes a step; only where the processor has AVX2.
void blockBitsAvx2(const char* p, std::size_t count, BlockBits* bits);
#endif

// The fastest of them on this processor.
BlockBitsOf fastestBlockBits();

}  // namespace keldo
