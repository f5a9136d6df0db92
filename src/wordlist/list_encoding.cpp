#include "wordlist/list_encoding.h"

#include <array>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "wordlist/block_bits.h"

namespace keldo {

namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the valid UTF-8 character at the start of `bytes`, or 0 when none begins there.
std::size_t validCharacterLength(std::string_view bytes) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80) return 1;
    std::size_t length;
    // The lowest and highest second byte a lead allows: this is where overlong forms, surrogates
    // and values above 10FFFFh are refused.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // below: overlong
        if (lead == 0xED) high = 0x9F;  // above: surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // below: overlong
        if (lead == 0xF4) high = 0x8F;  // above: beyond 10FFFFh
    } else {
        return 0;  // a continuation byte, an overlong lead (C0h, C1h) or F5h-FFh
    }
    if (bytes.size() < length) return 0;
    const auto second = static_cast<unsigned char>(bytes[1]);
    if (second < low || second > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (!isContinuation(static_cast<unsigned char>(bytes[i]))) return 0;
    }
    return length;
}

#if defined(__x86_64__)
// From `at` on, 128 bytes a step, as far as they are ASCII.
[[gnu::target("avx2")]] std::size_t skipAsciiAvx2(const char* data, std::size_t size, std::size_t at) {
    for (; size - at >= 128; at += 128) {
        const auto* p = reinterpret_cast<const __m256i*>(data + at);
        const __m256i any = _mm256_or_si256(_mm256_or_si256(_mm256_loadu_si256(p), _mm256_loadu_si256(p + 1)),
                                            _mm256_or_si256(_mm256_loadu_si256(p + 2), _mm256_loadu_si256(p + 3)));
        if (_mm256_movemask_epi8(any) != 0) break;
    }
    return at;
}
#endif

// The characters of code page 1252 at 80h-9Fh; the bytes it leaves undefined stand for the C1
// controls of their values.
constexpr std::array<char16_t, 32> cp1252High{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

std::size_t skipAscii(std::string_view bytes, std::size_t at) {
    const char* const data = bytes.data();
    const std::size_t size = bytes.size();
#if defined(__x86_64__)
    // A list's words are passed here once, most of them ASCII: at the widest steps there are.
    static const bool avx2 = fastestSimd() == Simd::avx2;
    if (avx2) at = skipAsciiAvx2(data, size, at);
#endif
#if defined(__SSE2__)
    for (; size - at >= 64; at += 64) {
        const auto* p = reinterpret_cast<const __m128i*>(data + at);
        const __m128i any = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(p), _mm_loadu_si128(p + 1)),
                                         _mm_or_si128(_mm_loadu_si128(p + 2), _mm_loadu_si128(p + 3)));
        if (_mm_movemask_epi8(any) != 0) break;
    }
    for (; size - at >= 16; at += 16) {
        if (_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at))) != 0) break;
    }
#else
    for (; size - at >= 8; at += 8) {
        std::uint64_t eight;
        std::memcpy(&eight, data + at, 8);
        if ((eight & 0x8080808080808080u) != 0) break;
    }
#endif
    while (at < size && static_cast<unsigned char>(data[at]) < 0x80) ++at;
    return at;
}

Utf8Scan scanUtf8(std::string_view bytes) {
    Utf8Scan scan;
    std::size_t at = 0;
    for (;;) {
        at = skipAscii(bytes, at);
        if (at == bytes.size()) return scan;
        const std::size_t length = validCharacterLength(bytes.substr(at));
        if (length == 0) {
            scan.firstBadByte = at;
            return scan;
        }
        // skipAscii stopped at a byte of 80h or more, so the length here is at least 2.
        scan.multiByte = true;
        at += length;
    }
}

void Utf8Tally::add(std::string_view bytes) {
    if (!valid_) return;
    const Utf8Scan scan = scanUtf8(bytes);
    // Tests whether an offset is present, not its value: a bad byte at offset 0 counts too.
    valid_ = !scan.firstBadByte;
    multiByte_ = multiByte_ || scan.multiByte;
}

TextEncoding guessEncoding(std::string_view bytes) {
    const Utf8Scan scan = scanUtf8(bytes);
    // Empty or all-ASCII bytes give code page 437, and so does C3 A9 82, where a valid character
    // precedes a bad byte.
    return !scan.firstBadByte && scan.multiByte ? TextEncoding::utf8 : TextEncoding::cp437;
}

ListEncoding encodingOf(EncodingChoice choice, const Utf8Tally& tally, bool byteOrderMark) {
    switch (choice) {
    case EncodingChoice::cp437: return ListEncoding::cp437;
    case EncodingChoice::utf8: return ListEncoding::utf8;
    case EncodingChoice::latin1: return ListEncoding::latin1;
    case EncodingChoice::cp1252: return ListEncoding::cp1252;
    case EncodingChoice::automatic: break;
    }
    // Reached for the automatic choice only. A byte order mark makes up for missing multi-byte
    // characters, never for a bad byte.
    return tally.valid() && (tally.multiByte() || byteOrderMark) ? ListEncoding::utf8 : ListEncoding::cp437;
}

char32_t cp1252Character(unsigned char byte) {
    // 80h takes entry 0, U+20AC, and 9Fh entry 31, U+0178.
    if (byte >= 0x80 && byte <= 0x9F) return cp1252High[byte - 0x80u];
    return byte;
}

std::string_view encodingName(ListEncoding encoding) {
    switch (encoding) {
    case ListEncoding::utf8: return "UTF-8";
    case ListEncoding::latin1: return "ISO-8859-1";
    case ListEncoding::cp1252: return "CP1252";
    case ListEncoding::cp437: break;
    }
    return "CP437";
}

}  // namespace keldo
