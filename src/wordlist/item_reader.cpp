#include "wordlist/item_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/ending_signal.h"
#include "base/run_error.h"
#include "base/system_calls.h"
#include "wordlist/block_allocator.h"
#include "wordlist/word_list.h"

namespace keldo {

namespace {

constexpr char endMark = 0x1A;

// The file buffer starts on a page boundary: some processors copy file pages several times
// slower into a buffer that starts a few bytes past one.
constexpr std::align_val_t pageAlignment{4096};

// The zero bytes kept after the unread bytes: one ends every search, the others may be read by
// a search that looks at 64 bytes at once.
constexpr std::size_t tailSize = 64;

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

constexpr std::array<bool, 256> plainStops = stopTable(false);
constexpr std::array<bool, 256> quotedStops = stopTable(true);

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
[[gnu::noinline]] const char* findFarStop(const char* p) {
    for (;; p += 64) {
        const __m128i a = likelyStops<quoted>(p);
        const __m128i b = likelyStops<quoted>(p + 16);
        const __m128i c = likelyStops<quoted>(p + 32);
        const __m128i d = likelyStops<quoted>(p + 48);
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) == 0) continue;
        const std::uint64_t likely = bitsOf(a) | bitsOf(b) << 16 | bitsOf(c) << 32 | bitsOf(d) << 48;
        if (const char* at = firstStop<quoted>(p, likely)) return at;
    }
}
#endif

// The end of the run of NUL bytes that starts at `p`, at `limit` at the latest. A file may hold
// millions of them (a sparse one, a disk image), so they are passed 64 at a time.
const char* skipZeros(const char* p, const char* limit) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    while (limit - p >= 64) {
        const __m128i any = _mm_or_si128(
            _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16))),
            _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32)),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48))));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, zero)) != 0xFFFF) break;
        p += 64;
    }
#endif
    while (p < limit && *p == '\0') ++p;
    return p;
}

// The first stop byte at or after `p`, which lies among the unread bytes of the buffer or at the
// start of its zero tail; or nullptr where that byte is more than `most` bytes on.
template <bool quoted>
[[gnu::always_inline]] inline const char* findStop(const char* p, std::ptrdiff_t most = PTRDIFF_MAX) {
#if defined(__SSE2__)
    // Most items are short: their stop is in the first 16 bytes.
    if (const char* at = firstStop<quoted>(p, bitsOf(likelyStops<quoted>(p)))) return at;
    const char* at = findFarStop<quoted>(p + 16);
#else
    const char* at = p;
    while (!stops<quoted>[static_cast<unsigned char>(*at)]) ++at;
#endif
    return at - p <= most ? at : nullptr;
}

// The bytes from `first` to `last`.
std::string_view span(const char* first, const char* last) {
    return {first, static_cast<std::size_t>(last - first)};
}

// The word of an item's gathered characters: leading spaces, tabs and LFs dropped; then either
// what follows a quote up to the next one, or the rest without its trailing spaces. Plain items
// never gather a comma and quoted ones begin with their quote, so no comma is looked for.
std::string_view trimmed(std::string_view characters) {
    const char* p = characters.data();
    const char* end = p + characters.size();
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n')) ++p;
    if (p < end && *p == '"') {
        ++p;
        const void* quote = std::memchr(p, '"', static_cast<std::size_t>(end - p));
        return span(p, quote != nullptr ? static_cast<const char*>(quote) : end);
    }
    while (end > p && end[-1] == ' ') --end;
    return span(p, end);
}

// Most items of a list begin with an ordinary character and run to a comma or a CR LF without a
// byte that is dropped or joins lines. Where the item at `p` is one of those and lies whole
// before `limit`, this gives the end of its characters and sets `after` past what ends it;
// otherwise it gives nullptr, and gatherItem reads the item by every rule. At `limit` itself the
// zero tail stops the search.
[[gnu::always_inline]] inline const char* commonItem(const char* p, const char* limit, const char*& after,
                                                     bool lfEndsItems) {
    if (*p == ' ' || *p == '"') return nullptr;
    const char* stop = findStop<false>(p, maxItemLength);
    if (stop == nullptr) return nullptr;
    // A CR LF is never cut by the limit: the byte at the limit is a zero.
    if (stop[0] == '\r' && stop[1] == '\n') {
        after = stop + 2;
    } else if (stop[0] == ',' || (stop[0] == '\r' && stop + 1 < limit) || (stop[0] == '\n' && lfEndsItems)) {
        after = stop + 1;
    } else {
        return nullptr;
    }
    return stop;
}

// The word of a common item: only a leading tab or a trailing space can make it shorter than its
// characters.
std::string_view commonWord(const char* p, const char* end) {
    if (p == end || (*p != '\t' && end[-1] != ' ')) return span(p, end);
    return trimmed(span(p, end));
}

}  // namespace

ItemReader::ItemReader(int fd, std::size_t bufferSize, ItemRules rules)
    : fd_(fd), bufferSize_(std::max<std::size_t>(bufferSize, 1)), rules_(rules) {
    // A buffer larger than a regular file would only take pages that are never read into.
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        const auto fileSize = static_cast<std::uint64_t>(status.st_size);
        if (fileSize < bufferSize_) bufferSize_ = std::max<std::size_t>(static_cast<std::size_t>(fileSize), 1);
    }
    try {
        buffer_.reset(static_cast<char*>(::operator new(bufferSize_ + tailSize, pageAlignment)));
    } catch (const std::bad_alloc&) {
        fatalError(error::outOfMemory, "no memory left for the file buffer");
    }
    block::prefault(buffer_.get(), bufferSize_ + tailSize);
    try {
        // Left as it comes: every byte is written before it is read.
        item_.reset(new char[maxItemLength]);
    } catch (const std::bad_alloc&) {
        fatalError(error::outOfStringSpace, "no memory left for the word being read");
    }
    next_ = limit_ = buffer_.get();
    std::memset(buffer_.get(), 0, tailSize);
}

void ItemReader::startOver(int fd) {
    fd_ = fd;
    next_ = limit_ = buffer_.get();
    std::memset(buffer_.get(), 0, tailSize);
    ended_ = false;
    itemLength_ = 0;
    joinedAnyLines_ = false;
}

void ItemReader::PageAlignedDelete::operator()(char* block) const noexcept { ::operator delete(block, pageAlignment); }

bool ItemReader::refill() {
    if (ended_) return false;
    // A list of gigabytes takes seconds to read: a run told to end meanwhile ends now.
    giveWayToEndingSignal();
    const ssize_t got = retryOnInterrupt([&] { return ::read(fd_, buffer_.get(), bufferSize_); });
    if (got < 0) fatalError(error::pathFileAccessError, "cannot be read: " + systemReason(errno));
    if (got == 0) {
        ended_ = true;
        return false;
    }
    next_ = buffer_.get();
    limit_ = next_ + got;
    std::memset(buffer_.get() + got, 0, tailSize);
    return true;
}

int ItemReader::peek() {
    if (ended_ || (next_ == limit_ && !refill())) return -1;
    if (*next_ == endMark) {
        ended_ = true;
        return -1;
    }
    return static_cast<unsigned char>(*next_);
}

bool ItemReader::atFileEnd() { return peek() < 0; }

void ItemReader::gather(const char* bytes, std::size_t length) {
    if (length > static_cast<std::size_t>(maxItemLength) - itemLength_) {
        if (joinedLines_) {
            fatalError(error::illegalFunctionCall,
                       std::string(wordTooLong) + ": its lines end in LF alone, which join into one word; "
                                                  "--lf reads each such line as a word");
        }
        fatalError(error::illegalFunctionCall, std::string(wordTooLong));
    }
    if (keeping_) std::memcpy(item_.get() + itemLength_, bytes, length);
    itemLength_ += length;
}

std::string_view ItemReader::readItem() {
    const char* after;
    if (!ended_) {
        if (const char* end = commonItem(next_, limit_, after, rules_.lfEndsItems)) {
            const char* p = next_;
            next_ = after;
            return commonWord(p, end);
        }
    }
    keeping_ = true;
    gatherItem();
    return trimmed({item_.get(), itemLength_});
}

std::size_t ItemReader::readItems(std::span<std::string_view> words) {
    std::string_view* word = words.data();
    std::string_view* const wordsEnd = word + words.size();
    if (!ended_) {
        const char* p = next_;
        const char* const limit = limit_;
        const char* after;
        for (const char* end; word != wordsEnd && (end = commonItem(p, limit, after, rules_.lfEndsItems)) != nullptr; p = after) {
            *word++ = commonWord(p, end);
        }
        next_ = p;
    }
    // Any other item may refill the buffer that holds the words given before it, so it comes
    // first in a call.
    if (word == words.data() && word != wordsEnd && !atFileEnd()) *word++ = readItem();
    return static_cast<std::size_t>(word - words.data());
}

ItemReader::Skipped ItemReader::skipToEnd() {
    Skipped skipped;
    for (;;) {
        if (!ended_) {
            // The stretch of common items runs from next_ to p.
            const char* p = next_;
            const char* const limit = limit_;
            for (const char* after; commonItem(p, limit, after, rules_.lfEndsItems) != nullptr; p = after) ++skipped.items;
            skipped.bytes += static_cast<std::size_t>(p - next_);
            next_ = p;
        }
        if (atFileEnd()) return skipped;
        keeping_ = false;
        gatherItem();
        ++skipped.items;
        skipped.bytes += itemLength_;
    }
}

void ItemReader::gatherItem() {
    itemLength_ = 0;
    joinedLines_ = false;
    int first;
    while ((first = peek()) == ' ') ++next_;
    if (first < 0) fatalError(error::inputPastEndOfFile, "the file ends in blanks where a word should begin");
    if (first == '"') {
        ++next_;
        gather(next_ - 1, 1);
        gatherQuoted();
        endQuotedItem();
    } else {
        gatherPlain();
    }
}

template <bool quoted>
int ItemReader::gatherToStop() {
    for (;;) {
        if (ended_ || (next_ == limit_ && !refill())) return -1;
        const char* stop = findStop<quoted>(next_);
        gather(next_, static_cast<std::size_t>(stop - next_));
        next_ = stop;
        if (stop == limit_) continue;
        if (*stop != '\0') return static_cast<unsigned char>(*stop);
        next_ = skipZeros(stop, limit_);
    }
}

void ItemReader::gatherPlain() {
    for (;;) {
        switch (gatherToStop<false>()) {
        case -1:
            return;
        case ',':
            ++next_;
            return;
        case '\r':
            ++next_;
            if (peek() == '\n') ++next_;
            return;
        case '\n':
            ++next_;
            if (rules_.lfEndsItems) return;
            // Only the bytes right after the LF count: a run of LFs and then one CR are dropped,
            // and the item goes on.
            joinedLines_ = joinedAnyLines_ = true;
            while (peek() == '\n') ++next_;
            if (peek() == '\r') ++next_;
            break;
        default:
            ended_ = true;
            return;
        }
    }
}

void ItemReader::gatherQuoted() {
    switch (gatherToStop<true>()) {
    case -1:
        return;
    case '"':
        ++next_;
        return;
    default:
        ended_ = true;
        return;
    }
}

void ItemReader::endQuotedItem() {
    int next;
    while ((next = peek()) == ' ') ++next_;
    if (next == ',') {
        ++next_;
    } else if (next == '\r') {
        ++next_;
        if (peek() == '\n') ++next_;
    } else if (next == '\n' && rules_.lfEndsItems) {
        ++next_;
    }
}

}  // namespace keldo
