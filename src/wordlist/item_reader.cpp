#include "wordlist/item_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/ending_signal.h"
#include "base/run_error.h"
#include "base/system_calls.h"
#include "wordlist/block_allocator.h"
#include "wordlist/block_bits.h"
#include "wordlist/list_limits.h"
#include "wordlist/word_class.h"

namespace keldo {

namespace {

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
// start of its zero tail.
template <bool quoted>
[[gnu::always_inline]] inline const char* findStop(const char* p) {
#if defined(__SSE2__)
    // Most items are short: their stop is in the first 16 bytes.
    if (const char* at = firstStop<quoted>(p, bitsOf(likelyStops<quoted>(p)))) return at;
    return findFarStop<quoted>(p + 16);
#else
    while (!stops<quoted>[static_cast<unsigned char>(*p)]) ++p;
    return p;
#endif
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

// Blocks classified in one call: few enough that a scan stopped early has not looked far ahead.
constexpr std::size_t blocksAtOnce = 16;

// The ends of the common items among the 64 bytes at `p`, whose bits are `bits`: the commas and
// CRs (and with `lfEndsItems` the LFs alone) before the first byte that only the item rules read:
// a double quote, NUL, 1Ah, an LF alone that joins lines, and the last byte before `limit` (the
// LF of a CR there may come with the next read) and all after it. `crBefore`: the byte before `p`
// is a CR.
struct BlockEnds {
    std::uint64_t ends;
    bool stops;  // such a byte is among the 64: the common items end here
    bool crLast;
};

inline BlockEnds commonEnds(const BlockBits& bits, const char* p, const char* limit, bool lfEndsItems,
                            bool crBefore) {
    const std::uint64_t alone = bits.lf & ~(bits.cr << 1 | static_cast<std::uint64_t>(crBefore));
    std::uint64_t ends = bits.ends;
    std::uint64_t odd = bits.odd;
    if (lfEndsItems) {
        ends |= alone;
    } else {
        odd |= alone;
    }
    const auto room = static_cast<std::size_t>(limit - 1 - p);
    if (room < 64) odd |= ~std::uint64_t{0} << room;
    if (odd != 0) ends &= (odd & (~odd + 1)) - 1;
    return {ends, odd != 0, (bits.cr >> 63) != 0};
}

// The word of a common item: only a leading blank or tab or a trailing blank can make it shorter
// than its characters.
std::string_view commonWord(const char* p, const char* end) {
    if (p == end || (*p != ' ' && *p != '\t' && end[-1] != ' ')) return span(p, end);
    return trimmed(span(p, end));
}

// Where takeCommonItems gives the words of readItems: views of the buffer, in a batch.
struct WordViews {
    std::string_view* next;
    std::string_view* end;

    // No plain-run scan: a run of views would take no less than this reader's own scan.
    static constexpr bool storesRuns = false;
    bool full() const { return next == end; }
    bool fits(std::size_t) const { return true; }
    void add(std::string_view word) { *next++ = word; }
};

// Where takeCommonItems gives the words of storeItems: copies in the store.
struct StoredWords {
    WordStore& store;

    static constexpr bool storesRuns = true;
    bool full() const { return store.room == 0; }
    // Whether words that take at most `bytes` bytes fit.
    bool fits(std::size_t bytes) const { return store.used + bytes <= store.capacity; }
    void add(std::string_view word) {
        char* const at = store.bytes + store.used;
        // At least WordStore::copySlack bytes may be read from the start of a word the reader gives.
        std::memcpy(at, word.data(), WordStore::copySlack);
        if (word.size() > WordStore::copySlack) std::memcpy(at, word.data(), word.size());
        store.used += word.size();
        *store.ends++ = static_cast<std::uint32_t>(store.used);
        --store.room;
        ++store.classes[static_cast<std::size_t>(classOf(word))];
    }
};

}  // namespace

ItemReader::ItemReader(int fd, std::size_t bufferSize, ItemRules rules, Simd simd)
    : fd_(fd),
      bufferSize_(std::max<std::size_t>(bufferSize, 1)),
      rules_(rules),
      blockBits_(blockBitsOf(simd)),
      plainRuns_(plainRunsOf(simd, rules.lfEndsItems)) {
    // A buffer larger than a regular file would only take pages that are never read into.
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        const auto fileSize = static_cast<std::uint64_t>(status.st_size);
        if (fileSize < bufferSize_) bufferSize_ = std::max<std::size_t>(static_cast<std::size_t>(fileSize), 1);
    }
    try {
        buffer_.reset(static_cast<char*>(::operator new(bufferSize_ + paddingSize, pageAlignment)));
    } catch (const std::bad_alloc&) {
        fatalError(error::outOfMemory, "no memory left for the file buffer");
    }
    block::prefault(buffer_.get(), bufferSize_ + paddingSize);
    makeItemBuffer();
    startOver(fd);
}

ItemReader::ItemReader(std::string_view bytes, ItemRules rules, Simd simd)
    : bufferSize_(bytes.size()),
      rules_(rules),
      blockBits_(blockBitsOf(simd)),
      plainRuns_(plainRunsOf(simd, rules.lfEndsItems)) {
    makeItemBuffer();
    startOver(bytes);
}

void ItemReader::makeItemBuffer() {
    try {
        // Left as it comes: every byte is written before it is read. A word's copy reads
        // WordStore::copySlack bytes from its start, however near the end of the longest item.
        item_.reset(new char[maxItemLength + WordStore::copySlack]);
    } catch (const std::bad_alloc&) {
        fatalError(error::outOfStringSpace, "no memory left for the word being read");
    }
}

void ItemReader::startOver(int fd) {
    fd_ = fd;
    next_ = limit_ = buffer_.get();
    std::memset(buffer_.get(), 0, paddingSize);
    ended_ = false;
    itemLength_ = 0;
    joinedAnyLines_ = false;
}

void ItemReader::startOver(std::string_view bytes) {
    fd_ = -1;
    next_ = bytes.data();
    limit_ = next_ + bytes.size();
    ended_ = false;
    itemLength_ = 0;
    joinedAnyLines_ = false;
}

void ItemReader::PageAlignedDelete::operator()(char* block) const noexcept { ::operator delete(block, pageAlignment); }

bool ItemReader::refill() {
    if (ended_) return false;
    if (fd_ < 0) {
        // Bytes in memory are all there is.
        ended_ = true;
        return false;
    }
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
    std::memset(buffer_.get() + got, 0, paddingSize);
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

std::size_t ItemReader::blocksAhead(const char* p, std::size_t most) const {
    if (limit_ - p <= 1) return 0;
    return std::min(most, (static_cast<std::size_t>(limit_ - 1 - p) + 63) / 64);
}

template <typename Words>
void ItemReader::takeCommonItems(Words& words) {
    const char* item = next_;
    const char* p = next_;
    bool crBefore = false;
    BlockBits bits[blocksAtOnce];
    // A call for one word looks at one block first.
    for (std::size_t most = 1; !words.full(); most = blocksAtOnce) {
        const std::size_t count = blocksAhead(p, most);
        if (count == 0) break;
        blockBits_(p, count, bits);
        for (std::size_t block = 0; block < count; ++block, p += 64) {
            // A block is taken only while the item under way cannot have gathered too many
            // characters by its end (the item rules raise that error), and its words fit.
            const auto reach = static_cast<std::size_t>(p + 64 - item);
            if (reach > maxItemLength || !words.fits(reach)) {
                next_ = item;
                return;
            }
            const BlockEnds found = commonEnds(bits[block], p, limit_, rules_.lfEndsItems, crBefore);
            for (std::uint64_t ends = found.ends; ends != 0; ends &= ends - 1) {
                const char* end = p + std::countr_zero(ends);
                words.add(commonWord(item, end));
                item = afterItemEnd(end);
                if (words.full()) {
                    next_ = item;
                    return;
                }
            }
            if (found.stops) {
                next_ = item;
                return;
            }
            crBefore = found.crLast;
        }
        if constexpr (Words::storesRuns) {
            p = plainRuns_.store(p, limit_ - 1, item, words.store);
            crBefore = p[-1] == '\r';
        }
    }
    next_ = item;
}

void ItemReader::skipCommonItems(Skipped& skipped) {
    const char* item = next_;
    const char* p = next_;
    bool crBefore = false;
    std::int64_t items = 0;
    BlockBits bits[blocksAtOnce];
    // One block first: the plain runs are scanned from a byte that has one before it.
    for (std::size_t most = 1;; most = blocksAtOnce) {
        const std::size_t count = blocksAhead(p, most);
        if (count == 0) break;
        blockBits_(p, count, bits);
        bool going = true;
        for (std::size_t block = 0; block < count; ++block, p += 64) {
            if (p + 64 - item > maxItemLength) {
                going = false;
                break;
            }
            const BlockEnds found = commonEnds(bits[block], p, limit_, rules_.lfEndsItems, crBefore);
            if (found.ends != 0) {
                items += bitCount(found.ends);
                item = afterItemEnd(p + 63 - std::countl_zero(found.ends));
            }
            if (found.stops) {
                going = false;
                break;
            }
            crBefore = found.crLast;
        }
        if (!going) break;
        p = plainRuns_.count(p, limit_ - 1, item, items);
        crBefore = p[-1] == '\r';
    }
    skipped.items += items;
    // The stretch of the items counted: what readItems copies of them is never more.
    skipped.bytes += static_cast<std::uint64_t>(item - next_);
    next_ = item;
}

std::string_view ItemReader::gatheredWord() {
    keeping_ = true;
    gatherItem();
    return trimmed({item_.get(), itemLength_});
}

std::string_view ItemReader::readItem() {
    std::string_view word;
    WordViews views{&word, &word + 1};
    if (!ended_) takeCommonItems(views);
    return views.full() ? word : gatheredWord();
}

std::size_t ItemReader::readItems(std::span<std::string_view> words) {
    WordViews views{words.data(), words.data() + words.size()};
    if (!ended_) takeCommonItems(views);
    // Any other item may refill the buffer that holds the words given before it, so it comes
    // first in a call.
    if (views.next == words.data() && !atFileEnd()) *views.next++ = gatheredWord();
    return static_cast<std::size_t>(views.next - words.data());
}

std::string_view ItemReader::storeItems(WordStore& store) {
    if (ended_ || store.room == 0) return {};
    const char* const first = next_;
    StoredWords stored{store};
    takeCommonItems(stored);
    return span(first, next_);
}

ItemReader::Skipped ItemReader::skipToEnd() {
    Skipped skipped;
    for (;;) {
        if (!ended_) skipCommonItems(skipped);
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
    if (first < 0) {
        fatalError(error::inputPastEndOfFile,
                   "the file ends in blanks where a word should begin; delete the blanks after its last word");
    }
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
