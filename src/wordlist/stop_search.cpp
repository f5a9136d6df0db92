/*
 * Finds where runs of bytes end, 64 at a step under SSE2: findFarStop halts at a stop byte,
 * skipZeros at a nonzero byte or its limit.
 */
#include "wordlist/stop_search.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace keldo {

#if defined(__SSE2__)
namespace stop_search {

// Needs no limit: the block holding the first zero of the tail ends at most 63 bytes past it,
// inside the padding.
template <bool quoted>
const char* findFarStop(const char* p) {
    for (;; p += 64) {
        const __m128i a = likelyStops<quoted>(p);
        const __m128i b = likelyStops<quoted>(p + 16);
        const __m128i c = likelyStops<quoted>(p + 32);
        const __m128i d = likelyStops<quoted>(p + 48);
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) == 0) continue;
        const std::uint64_t likely = bitsOf(a) | bitsOf(b) << 16 | bitsOf(c) << 32 | bitsOf(d) << 48;
        // A tab (09h) is likely but no stop; a block with only such bytes gives nullptr and the
        // search goes on.
        if (const char* at = firstStop<quoted>(p, likely)) return at;
    }
}

template const char* findFarStop<false>(const char* p);
template const char* findFarStop<true>(const char* p);

}  // namespace stop_search
#endif

const char* skipZeros(const char* p, const char* limit) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    while (limit - p >= 64) {
        const __m128i any = _mm_or_si128(
            _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16))),
            _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32)),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48))));
        // A nonzero byte lies in this block; the byte loop below finds it within 64 steps.
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, zero)) != 0xFFFF) break;
        p += 64;
    }
#endif
    while (p < limit && *p == '\0') ++p;
    return p;
}

}  // namespace keldo
