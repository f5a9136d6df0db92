#include "wordlist/item_reader.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "main/run_error.h"
#include "wordlist/word_list.h"

namespace keldo {

namespace {

constexpr char endMark = 0x1A;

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

// The first stop byte in [p, end), or end. Lines of thousands of ordinary characters are the
// common case, so the search takes sixteen bytes a step where the processor allows.
template <bool quoted>
const char* findStop(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i nul = _mm_setzero_si128();
    const __m128i mark = _mm_set1_epi8(endMark);
    const __m128i first = _mm_set1_epi8(quoted ? '"' : '\n');
    const __m128i second = _mm_set1_epi8(quoted ? '"' : '\r');
    const __m128i third = _mm_set1_epi8(quoted ? '"' : ',');
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(bytes, nul), _mm_cmpeq_epi8(bytes, mark));
        hits = _mm_or_si128(hits, _mm_cmpeq_epi8(bytes, first));
        if constexpr (!quoted) {
            hits = _mm_or_si128(hits, _mm_cmpeq_epi8(bytes, second));
            hits = _mm_or_si128(hits, _mm_cmpeq_epi8(bytes, third));
        }
        const int mask = _mm_movemask_epi8(hits);
        if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    const std::array<bool, 256>& stops = quoted ? quotedStops : plainStops;
    while (p < end && !stops[static_cast<unsigned char>(*p)]) ++p;
    return p;
}

}  // namespace

ItemReader::ItemReader(int fd, std::size_t bufferSize) : fd_(fd), bufferSize_(std::max<std::size_t>(bufferSize, 1)) {
    try {
        buffer_ = std::make_unique_for_overwrite<char[]>(bufferSize_);
    } catch (const std::bad_alloc&) {
        fatalError(error::outOfMemory);
    }
    try {
        item_ = std::make_unique_for_overwrite<char[]>(maxItemLength);
    } catch (const std::bad_alloc&) {
        fatalError(error::outOfStringSpace);
    }
    next_ = limit_ = buffer_.get();
}

bool ItemReader::refill() {
    if (ended_) return false;
    ssize_t got;
    do {
        got = ::read(fd_, buffer_.get(), bufferSize_);
    } while (got < 0 && errno == EINTR);
    if (got < 0) fatalError(error::pathFileAccessError);
    if (got == 0) {
        ended_ = true;
        return false;
    }
    next_ = buffer_.get();
    limit_ = next_ + got;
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
    if (length > static_cast<std::size_t>(maxItemLength) - itemLength_) fatalError(error::illegalFunctionCall);
    std::memcpy(item_.get() + itemLength_, bytes, length);
    itemLength_ += length;
}

std::string_view ItemReader::readItem() {
    itemLength_ = 0;
    int first;
    while ((first = peek()) == ' ') ++next_;
    if (first < 0) fatalError(error::inputPastEndOfFile);
    if (first == '"') {
        ++next_;
        gather(next_ - 1, 1);
        gatherQuoted();
        endQuotedItem();
    } else {
        gatherPlain();
    }
    return trimmed();
}

void ItemReader::gatherPlain() {
    for (;;) {
        if (ended_ || (next_ == limit_ && !refill())) return;
        const char* stop = findStop<false>(next_, limit_);
        gather(next_, static_cast<std::size_t>(stop - next_));
        next_ = stop;
        if (stop == limit_) continue;
        switch (*stop) {
        case '\0':
            ++next_;
            break;
        case ',':
            ++next_;
            return;
        case '\r':
            ++next_;
            if (peek() == '\n') ++next_;
            return;
        case '\n':
            // Only the bytes right after the LF count: a run of LFs and then one CR are dropped,
            // and the item goes on.
            ++next_;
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
    for (;;) {
        if (ended_ || (next_ == limit_ && !refill())) return;
        const char* stop = findStop<true>(next_, limit_);
        gather(next_, static_cast<std::size_t>(stop - next_));
        next_ = stop;
        if (stop == limit_) continue;
        switch (*stop) {
        case '\0':
            ++next_;
            break;
        case '"':
            ++next_;
            return;
        default:
            ended_ = true;
            return;
        }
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
    }
}

std::string_view ItemReader::trimmed() const {
    const char* p = item_.get();
    const char* end = p + itemLength_;
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n')) ++p;
    if (p < end && *p == '"') {
        ++p;
        const void* quote = std::memchr(p, '"', static_cast<std::size_t>(end - p));
        return {p, quote != nullptr ? static_cast<const char*>(quote) : end};
    }
    const void* comma = std::memchr(p, ',', static_cast<std::size_t>(end - p));
    const char* wordEnd = comma != nullptr ? static_cast<const char*>(comma) : end;
    while (wordEnd > p && wordEnd[-1] == ' ') --wordEnd;
    return {p, wordEnd};
}

}  // namespace keldo
