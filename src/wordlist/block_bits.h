// The bytes of a word list 64 at a time, as bits: where items end and where only the item rules
// can read on. The item reader finds the common items by them; each classifier gives the same
// bits, the fastest one this processor has is chosen once.
#pragma once

#include <cstddef>
#include <cstdint>

namespace keldo {

// The byte that ends a list wherever it stands, as it ended a file on DOS.
inline constexpr char endMark = 0x1A;

// Bit i stands for byte i of a block of 64. Left unset when made without a value ({} clears it):
// a scan's bits are each written by a classifier before they are read, and zeroing a scan's
// sixteen at each call took more instructions than classifying the block a scan of a quoted item
// looks at.
struct BlockBits {
    std::uint64_t ends;  // comma, CR
    std::uint64_t odd;   // double quote, NUL, 1Ah: only the item rules read around them
    std::uint64_t cr;
    std::uint64_t lf;
};

// Gives the bits of the `count` blocks of 64 bytes from `p` on in bits[0 .. count).
using BlockBitsOf = void (*)(const char* p, std::size_t count, BlockBits* bits);

// The vector instructions the reader's scans use: none (a byte at a time), SSE2 (sixteen bytes a
// step, on every x86-64 processor) or AVX2 (thirty-two). Each gives the same items.
enum class Simd : std::uint8_t { bytes, sse2, avx2 };

// The widest this processor has, as the C library found it while the program was loaded: asking
// the processor itself takes microseconds on a virtual machine, and the runtime's own look at
// every feature asks it a dozen times.
Simd fastestSimd();
// Whether this processor (and this build) has `simd`.
bool hasSimd(Simd simd);

// The classifier that uses `simd`, which the processor has.
BlockBitsOf blockBitsOf(Simd simd);

// One byte at a time, everywhere.
void blockBitsByByte(const char* p, std::size_t count, BlockBits* bits);

// The bits set in `bits`, without the instruction that not every x86-64 processor has.
inline int bitCount(std::uint64_t bits) {
    bits -= (bits >> 1) & 0x5555555555555555u;
    bits = (bits & 0x3333333333333333u) + ((bits >> 2) & 0x3333333333333333u);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<int>((bits * 0x0101010101010101u) >> 56);
}

}  // namespace keldo
