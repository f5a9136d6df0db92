#include "wordlist/item_reader.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <new>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "main/run_error.h"
#include "wordlist/word_list.h"

namespace keldo {

namespace {

constexpr char endMark = 0x1A;

// The file buffer starts on a page boundary: some processors copy file pages several times
// slower into a buffer that starts a few bytes past one.
constexpr std::align_val_t pageAlignment{4096};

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

const char* findStopByByte(const char* p, const char* end, const std::array<bool, 256>& stops) {
    while (p < end && !stops[static_cast<unsigned char>(*p)]) ++p;
    return p;
}

#if defined(__x86_64__) && defined(__GNUC__)
// Lines of thousands of ordinary characters are the common case: where the processor has AVX2
// the search takes 64 bytes a step.
template <bool quoted>
__attribute__((target("avx2"), always_inline)) inline __m256i stopsAvx2(const char* at) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    __m256i found = _mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_setzero_si256()),
                                    _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(endMark)));
    found = _mm256_or_si256(found, _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(quoted ? '"' : '\n')));
    if constexpr (!quoted) {
        found = _mm256_or_si256(found, _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\r')));
        found = _mm256_or_si256(found, _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(',')));
    }
    return found;
}

template <bool quoted>
__attribute__((target("avx2"))) const char* findStopAvx2(const char* p, const char* end) {
    while (end - p >= 64) {
        const __m256i low = stopsAvx2<quoted>(p);
        const __m256i high = stopsAvx2<quoted>(p + 32);
        if (!_mm256_testz_si256(_mm256_or_si256(low, high), _mm256_or_si256(low, high))) {
            const unsigned lowMask = static_cast<unsigned>(_mm256_movemask_epi8(low));
            if (lowMask != 0) return p + __builtin_ctz(lowMask);
            return p + 32 + __builtin_ctz(static_cast<unsigned>(_mm256_movemask_epi8(high)));
        }
        p += 64;
    }
    while (end - p >= 32) {
        const unsigned mask = static_cast<unsigned>(_mm256_movemask_epi8(stopsAvx2<quoted>(p)));
        if (mask != 0) return p + __builtin_ctz(mask);
        p += 32;
    }
    return findStopByByte(p, end, quoted ? quotedStops : plainStops);
}

const bool hasAvx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
#endif

// The first stop byte in [p, end), or end.
template <bool quoted>
const char* findStop(const char* p, const char* end) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (hasAvx2) return findStopAvx2<quoted>(p, end);
#endif
    return findStopByByte(p, end, quoted ? quotedStops : plainStops);
}

}  // namespace

ItemReader::ItemReader(int fd, std::size_t bufferSize) : fd_(fd), bufferSize_(std::max<std::size_t>(bufferSize, 1)) {
    try {
        buffer_.reset(static_cast<char*>(::operator new(bufferSize_, pageAlignment)));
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

void ItemReader::PageAlignedDelete::operator()(char* block) const noexcept { ::operator delete(block, pageAlignment); }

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
    if (keeping_) std::memcpy(item_.get() + itemLength_, bytes, length);
    itemLength_ += length;
}

std::string_view ItemReader::readItem() {
    keeping_ = true;
    gatherItem();
    return trimmed();
}

std::size_t ItemReader::skipItem() {
    keeping_ = false;
    gatherItem();
    return itemLength_;
}

void ItemReader::gatherItem() {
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
