#include "wordlist/item_reader.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "wordlist/block_bits.h"
#include "wordlist/list_limits.h"
#include "wordlist/word_class.h"

namespace keldo {

namespace {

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
    const std::string_view characters(p, static_cast<std::size_t>(end - p));
    if (p == end || (*p != ' ' && *p != '\t' && end[-1] != ' ')) return characters;
    return wordOfItem(characters);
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
    : bytes_(fd, bufferSize),
      lfEndsItems_(rules.lfEndsItems),
      blockBits_(blockBitsOf(simd)),
      plainRuns_(plainRunsOf(simd, rules.lfEndsItems)),
      rules_(rules) {}

ItemReader::ItemReader(std::string_view bytes, ItemRules rules, Simd simd)
    : bytes_(bytes),
      lfEndsItems_(rules.lfEndsItems),
      blockBits_(blockBitsOf(simd)),
      plainRuns_(plainRunsOf(simd, rules.lfEndsItems)),
      rules_(rules) {}

void ItemReader::startOver(int fd) {
    bytes_.startOver(fd);
    rules_.startOver();
}

void ItemReader::startOver(std::string_view bytes) {
    bytes_.startOver(bytes);
    rules_.startOver();
}

std::size_t ItemReader::blocksAhead(const char* p, std::size_t most) const {
    const char* const limit = bytes_.limit();
    if (limit - p <= 1) return 0;
    return std::min(most, (static_cast<std::size_t>(limit - 1 - p) + 63) / 64);
}

template <typename Words>
void ItemReader::takeCommonItems(Words& words) {
    const char* const first = bytes_.next();
    const char* item = first;
    const char* p = first;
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
                bytes_.moveTo(item);
                return;
            }
            const BlockEnds found = commonEnds(bits[block], p, bytes_.limit(), lfEndsItems_, crBefore);
            for (std::uint64_t ends = found.ends; ends != 0; ends &= ends - 1) {
                const char* end = p + std::countr_zero(ends);
                words.add(commonWord(item, end));
                item = afterItemEnd(end);
                if (words.full()) {
                    bytes_.moveTo(item);
                    return;
                }
            }
            if (found.stops) {
                bytes_.moveTo(item);
                return;
            }
            crBefore = found.crLast;
        }
        if constexpr (Words::storesRuns) {
            p = plainRuns_.store(p, bytes_.limit() - 1, item, words.store);
            crBefore = p[-1] == '\r';
        }
    }
    bytes_.moveTo(item);
}

void ItemReader::skipCommonItems(Skipped& skipped) {
    const char* const first = bytes_.next();
    const char* item = first;
    const char* p = first;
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
            const BlockEnds found = commonEnds(bits[block], p, bytes_.limit(), lfEndsItems_, crBefore);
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
        p = plainRuns_.count(p, bytes_.limit() - 1, item, items);
        crBefore = p[-1] == '\r';
    }
    skipped.items += items;
    // The stretch of the items counted: what readItems copies of them is never more.
    skipped.bytes += static_cast<std::uint64_t>(item - first);
    bytes_.moveTo(item);
}

std::string_view ItemReader::readItem() {
    std::string_view word;
    WordViews views{&word, &word + 1};
    if (!bytes_.ended()) takeCommonItems(views);
    return views.full() ? word : rules_.gather(bytes_);
}

std::size_t ItemReader::readItems(std::span<std::string_view> words) {
    WordViews views{words.data(), words.data() + words.size()};
    if (!bytes_.ended()) takeCommonItems(views);
    // Any other item may refill the buffer that holds the words given before it, so it comes
    // first in a call.
    if (views.next == words.data() && !atFileEnd()) *views.next++ = rules_.gather(bytes_);
    return static_cast<std::size_t>(views.next - words.data());
}

std::string_view ItemReader::storeItems(WordStore& store) {
    if (bytes_.ended() || store.room == 0) return {};
    const char* const first = bytes_.next();
    StoredWords stored{store};
    takeCommonItems(stored);
    return {first, static_cast<std::size_t>(bytes_.next() - first)};
}

ItemReader::Skipped ItemReader::skipToEnd() {
    Skipped skipped;
    for (;;) {
        if (!bytes_.ended()) skipCommonItems(skipped);
        if (atFileEnd()) return skipped;
        skipped.bytes += rules_.pass(bytes_);
        ++skipped.items;
    }
}

}  // namespace keldo
