/*
 * Turns a list's bytes into four 64-bit masks for each block of 64, and picks which of three
 * classifiers does it. fastestSimd finds the widest instructions at hand, and blockBitsOf turns
 * such a choice into a function pointer that the caller keeps and calls for runs of blocks. The
 * classifiers hold no state and must agree bit for bit, so a byte added to one mask has to be
 * added in all three. Each reads whole blocks, so 64 * count bytes from `p` on must be readable
 * even where the list ends sooner.
 */
#include "wordlist/block_bits.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#if __has_include(<sys/platform/x86.h>)
// The header is written for C, whose boolean type clang's C++ does not know by that name.
#if defined(__clang__)
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#else
#include <sys/platform/x86.h>
#endif
#endif
#endif

namespace keldo {

void blockBitsByByte(const char* p, std::size_t count, BlockBits* bits) {
    for (std::size_t block = 0; block < count; ++block, p += 64) {
        BlockBits found{};
        for (int i = 0; i < 64; ++i) {
            // Byte i gives bit i: a comma at p[5] sets 0x20 in `ends`. The shift is made in 64
            // bits, as i goes up to 63.
            const std::uint64_t bit = std::uint64_t{1} << i;
            switch (p[i]) {
            // A CR goes into two masks: it ends an item, and `cr` lets the scan tell the LF of a
            // CR LF from an LF alone.
            case '\r': found.cr |= bit; found.ends |= bit; break;
            case ',': found.ends |= bit; break;
            // Not in `ends`: whether an LF ends an item depends on the byte before it, perhaps in
            // the previous block, and on lfEndsItems, which commonEnds weighs.
            case '\n': found.lf |= bit; break;
            case '"': case '\0': case endMark: found.odd |= bit; break;
            default: break;
            }
        }
        bits[block] = found;
    }
}

namespace {

#if defined(__SSE2__)
// Four steps of sixteen bytes make a block. Each comparison sets the equal bytes to FFh, and
// movemask gathers the top bit of each byte into a 16-bit number.
void blockBitsSse2(const char* p, std::size_t count, BlockBits* bits) {
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i mark = _mm_set1_epi8(endMark);
    const __m128i zero = _mm_setzero_si128();
    for (std::size_t block = 0; block < count; ++block, p += 64) {
        BlockBits found{};
        for (int at = 0; at < 64; at += 16) {
            // An unaligned load, as a scan begins wherever an item does.
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
            const __m128i crs = _mm_cmpeq_epi8(bytes, cr);
            const __m128i ends = _mm_or_si128(crs, _mm_cmpeq_epi8(bytes, comma));
            const __m128i odd = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, zero)), _mm_cmpeq_epi8(bytes, mark));
            // Moves the step's bits to their place in the block: a comma at byte 3 of the step
            // with `at` 16 becomes bit 19.
            found.ends |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(ends))) << at;
            found.odd |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(odd))) << at;
            found.cr |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(crs))) << at;
            found.lf |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf))))
                        << at;
        }
        bits[block] = found;
    }
}
#endif

#if defined(__x86_64__)
// The attribute allows AVX2 in this function alone, so the rest of the program still runs on
// processors without it. Calling it on one of those would stop the program at an illegal
// instruction.
[[gnu::target("avx2")]] void blockBitsAvx2(const char* p, std::size_t count, BlockBits* bits) {
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i comma = _mm256_set1_epi8(',');
    const __m256i quote = _mm256_set1_epi8('"');
    const __m256i mark = _mm256_set1_epi8(endMark);
    const __m256i zero = _mm256_setzero_si256();
    for (std::size_t block = 0; block < count; ++block, p += 64) {
        BlockBits found{};
        for (int at = 0; at < 64; at += 32) {
            const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + at));
            const __m256i crs = _mm256_cmpeq_epi8(bytes, cr);
            const __m256i ends = _mm256_or_si256(crs, _mm256_cmpeq_epi8(bytes, comma));
            const __m256i odd = _mm256_or_si256(
                _mm256_or_si256(_mm256_cmpeq_epi8(bytes, quote), _mm256_cmpeq_epi8(bytes, zero)),
                _mm256_cmpeq_epi8(bytes, mark));
            // The cast to 32 bits unsigned must come before the widening. A match at byte 31 makes
            // movemask's int negative, and widened directly it would set bits 32 to 63 as well.
            found.ends |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(ends))) << at;
            found.odd |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(odd))) << at;
            found.cr |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(crs))) << at;
            found.lf |= static_cast<std::uint64_t>(
                            static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, lf))))
                        << at;
        }
        bits[block] = found;
    }
}
#endif

}  // namespace

Simd fastestSimd() {
#if defined(__x86_64__)
#if __has_include(<sys/platform/x86.h>)
    // Active: the processor has it and the system saves its registers.
    if (CPU_FEATURE_ACTIVE(AVX2)) return Simd::avx2;
#else
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return Simd::avx2;
#endif
#endif
#if defined(__SSE2__)
    return Simd::sse2;
#else
    return Simd::bytes;
#endif
}

// Relies on Simd being declared from narrowest to widest: where sse2 is the fastest, bytes and
// sse2 pass and avx2 does not.
bool hasSimd(Simd simd) { return simd <= fastestSimd(); }

// Does not ask the processor: the caller has made sure of `simd` with hasSimd or fastestSimd.
BlockBitsOf blockBitsOf(Simd simd) {
    switch (simd) {
#if defined(__x86_64__)
    case Simd::avx2: return blockBitsAvx2;
#endif
#if defined(__SSE2__)
    case Simd::sse2: return blockBitsSse2;
#endif
    // Also takes the sets whose cases this build leaves out.
    default: return blockBitsByByte;
    }
}

}  // namespace keldo
