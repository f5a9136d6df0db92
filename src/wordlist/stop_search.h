// The searches that the item rules make through the unread bytes of a buffer (read_buffer.h),
// which zero bytes follow: for the next byte that stops a run of ordinary characters, and for the
// end of a run of NUL bytes. Sixteen and 64 bytes a step where the build has SSE2 (every x86-64
// processor), else a byte at a time.
#pragma once

#include <array>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "wordlist/block_bits.h"

namespace keldo {

// The end of the run of NUL bytes that starts at `p`, at `limit` at the latest. A file may hold
// millions of them (a sparse one, a disk image), so they are passed 64 at a time.
const char* skipZeros(const char* p, const char* limit);

// What findStop is made of: it is inlined into the rules' loop, the far search apart.
namespace stop_search {

// The bytes that stop a run of ordinary characters: in plain mode NUL, LF, CR, comma and the end
// mark; in quoted mode NUL, the double quote and the end mark.
constexpr std::array<bool, 256> stopTable(bool quoted) {
    std::array<bool, 256> table{};
    table[0x00] = true;
    table[0x1A] = true;
    if (quoted) {
        table['"'] = true;
    } else {
        table['\n'] = true;
        table['\r'] = true;
        table[','] = true;
    }
    return table;
}

inline constexpr std::array<bool, 256> plainStops = stopTable(false);
inline constexpr std::array<bool, 256> quotedStops = stopTable(true);

template <bool quoted>
constexpr const std::array<bool, 256>& stops = quoted ? quotedStops : plainStops;

#if defined(__SSE2__)
// A mask of the 16 bytes at `p` that may stop a run: every stop byte is 1Ah or below, or the one
// printable stop of the mode.
template <bool quoted>
inline __m128i likelyStops(const char* p) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(endMark)), bytes);
    return _mm_or_si128(control, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(quoted ? '"' : ',')));
}

inline std::uint64_t bitsOf(__m128i mask) { return static_cast<unsigned>(_mm_movemask_epi8(mask)); }

// The first stop byte among the bytes of `likely` (bit i for p[i]), or nullptr.
template <bool quoted>
inline const char* firstStop(const char* p, std::uint64_t likely) {
    for (; likely != 0; likely &= likely - 1) {
        const char* at = p + static_cast<unsigned>(__builtin_ctzll(likely));
        if (stops<quoted>[static_cast<unsigned char>(*at)]) return at;
    }
    return nullptr;
}

// Lines of thousands of ordinary characters are searched 64 bytes a step.
template <bool quoted>
const char* findFarStop(const char* p);
#endif

}  // namespace stop_search

// The first byte at or after `p` that stops a run of ordinary characters: in a plain item NUL,
// LF, CR, comma or 1Ah, in a quoted one NUL, the double quote or 1Ah. `p` lies among the unread
// bytes of a buffer or at the start of their zero tail, so that one is always found.
template <bool quoted>
[[gnu::always_inline]] inline const char* findStop(const char* p) {
#if defined(__SSE2__)
    // Most items are short: their stop is in the first 16 bytes.
    if (const char* at = stop_search::firstStop<quoted>(p, stop_search::bitsOf(stop_search::likelyStops<quoted>(p)))) {
        return at;
    }
    return stop_search::findFarStop<quoted>(p + 16);
#else
    while (!stop_search::stops<quoted>[static_cast<unsigned char>(*p)]) ++p;
    return p;
#endif
}

}  // namespace keldo
