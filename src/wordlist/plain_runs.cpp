#include "wordlist/plain_runs.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "wordlist/list_limits.h"
#include "wordlist/word_class.h"

namespace keldo {

namespace {

// The scans that take nothing, for a processor without the vectors they use.
template <bool lfEndsItems>
const char* countNothing(const char* p, const char*, const char*&, std::int64_t&) {
    return p;
}

template <bool lfEndsItems>
const char* storeNothing(const char* p, const char*, const char*&, WordStore&) {
    return p;
}

#if defined(__SSE2__)
// The first pass takes groups of this many bytes, and looks at its vectors' verdicts once a group.
constexpr std::size_t groupSize = 512;
// The second pass takes blocks of 64 bytes, the bits of one block being one 64-bit mask.
constexpr std::size_t blockSize = 64;

// Where the item under way at the end of a first-pass run began: after the last item end of
// `group`, the last group of the run that holds one. `group` is not the first byte there is.
template <bool lfEndsItems>
const char* afterLastEnd(const char* group) {
    for (const char* at = group + groupSize; at-- > group;) {
        if (*at == '\r' || *at == ',') return afterItemEnd(at);
        if (lfEndsItems && *at == '\n' && at[-1] != '\r') return afterItemEnd(at);
    }
    return group;  // not reached: the group holds an item end
}
#endif

}  // namespace

// The scans of plain_run_scans.inc, compiled once for each instruction set: each set's
// operations come as `Vectors`, and every function defined between push and pop may use them.

#if defined(__x86_64__)
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,popcnt,bmi"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,popcnt,bmi")
#endif
namespace avx2 {
namespace {

struct Vectors {
    using V = __m256i;
    static constexpr std::size_t width = 32;

    static V load(const char* p) { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
    static V splat(char byte) { return _mm256_set1_epi8(byte); }
    static V zero() { return _mm256_setzero_si256(); }
    static V equal(V a, V b) { return _mm256_cmpeq_epi8(a, b); }
    static V either(V a, V b) { return _mm256_or_si256(a, b); }
    static V butNot(V a, V b) { return _mm256_andnot_si256(b, a); }
    static V both(V a, V b) { return _mm256_and_si256(a, b); }
    static V minus(V a, V b) { return _mm256_sub_epi8(a, b); }
    static V lowest(V a, V b) { return _mm256_min_epu8(a, b); }
    static bool any(V v) { return _mm256_testz_si256(v, v) == 0; }
    static std::uint64_t bits(V v) { return static_cast<std::uint32_t>(_mm256_movemask_epi8(v)); }
    static int bitCount(std::uint64_t bits) { return std::popcount(bits); }
    // The double quotes, NUL bytes and 1Ah bytes: each the one byte of those three with its low
    // four bits, which pick it from a table.
    static V odd(V bytes) {
        // Where none of them has those bits, a byte that has other ones, which no byte matches.
        const V table = _mm256_setr_epi8(0x00, 0x00, '"', 0x02, 0x05, 0x04, 0x07, 0x06, 0x09, 0x08, endMark, 0x0A, 0x0D,
                                         0x0C, 0x0F, 0x0E, 0x00, 0x00, '"', 0x02, 0x05, 0x04, 0x07, 0x06, 0x09, 0x08,
                                         endMark, 0x0A, 0x0D, 0x0C, 0x0F, 0x0E);
        return equal(_mm256_shuffle_epi8(table, _mm256_and_si256(bytes, _mm256_set1_epi8(0x0F))), bytes);
    }
    // The counts of bytes (each lane at most 255) as 64-bit sums, and those added up.
    static V sums(V counts) { return _mm256_sad_epu8(counts, zero()); }
    static V add(V a, V b) { return _mm256_add_epi64(a, b); }
    static std::int64_t total(V sums) {
        const __m128i half = _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
        return _mm_cvtsi128_si64(half) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(half, half));
    }
};

#include "wordlist/plain_run_scans.inc"

}  // namespace
}  // namespace avx2
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

#if defined(__SSE2__)
namespace sse2 {
namespace {

struct Vectors {
    using V = __m128i;
    static constexpr std::size_t width = 16;

    static V load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const V*>(p)); }
    static V splat(char byte) { return _mm_set1_epi8(byte); }
    static V zero() { return _mm_setzero_si128(); }
    static V equal(V a, V b) { return _mm_cmpeq_epi8(a, b); }
    static V either(V a, V b) { return _mm_or_si128(a, b); }
    static V butNot(V a, V b) { return _mm_andnot_si128(b, a); }
    static V both(V a, V b) { return _mm_and_si128(a, b); }
    static V minus(V a, V b) { return _mm_sub_epi8(a, b); }
    static V lowest(V a, V b) { return _mm_min_epu8(a, b); }
    // Whether any bit is set (counts too, whose high bits are clear).
    static bool any(V v) { return _mm_movemask_epi8(_mm_cmpeq_epi8(v, zero())) != 0xFFFF; }
    static std::uint64_t bits(V v) { return static_cast<unsigned>(_mm_movemask_epi8(v)); }
    static int bitCount(std::uint64_t bits) { return keldo::bitCount(bits); }
    static V odd(V bytes) {
        return either(either(equal(bytes, zero()), equal(bytes, splat('"'))), equal(bytes, splat(endMark)));
    }
    static V sums(V counts) { return _mm_sad_epu8(counts, zero()); }
    static V add(V a, V b) { return _mm_add_epi64(a, b); }
    static std::int64_t total(V sums) {
        return _mm_cvtsi128_si64(sums) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums));
    }
};

#include "wordlist/plain_run_scans.inc"

}  // namespace
}  // namespace sse2
#endif

PlainRuns plainRunsOf(Simd simd, bool lfEndsItems) {
    switch (simd) {
#if defined(__x86_64__)
    case Simd::avx2:
        return lfEndsItems ? PlainRuns{avx2::countRun<true>, avx2::storeRun<true>}
                           : PlainRuns{avx2::countRun<false>, avx2::storeRun<false>};
#endif
#if defined(__SSE2__)
    case Simd::sse2:
        return lfEndsItems ? PlainRuns{sse2::countRun<true>, sse2::storeRun<true>}
                           : PlainRuns{sse2::countRun<false>, sse2::storeRun<false>};
#endif
    default:
        return lfEndsItems ? PlainRuns{countNothing<true>, storeNothing<true>}
                           : PlainRuns{countNothing<false>, storeNothing<false>};
    }
}

}  // namespace keldo
