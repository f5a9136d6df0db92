#include "wordlist/block_scan.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "wordlist/item_rules.h"
#include "wordlist/list_limits.h"
#include "wordlist/word_class.h"

namespace keldo {

namespace {

// Blocks classified in one call: few enough that a scan stopped early has not looked far ahead.
constexpr std::size_t blocksAtOnce = 16;

// How many blocks of 64 bytes from `p` on, at most `most`, begin before the last byte read.
std::size_t blocksAhead(const char* p, const char* limit, std::size_t most) {
    if (limit - p <= 1) return 0;
    return std::min(most, (static_cast<std::size_t>(limit - 1 - p) + 63) / 64);
}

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

// The sinks of BlockScan::take, one for each scan. Each says whether it is full, whether words
// that take at most `bytes` bytes fit, and takes the items of a block that end at the bits of
// `ends`, the first of them begun at `item`, which it moves to where the next one begins; false
// once it is full. Those that take runs of plain blocks too take them with the plain-run scans.

// Gives each item's word to `words` (Views, Stored); false once it is full.
template <typename Words>
bool addEach(Words& words, const char* p, std::uint64_t ends, const char*& item) {
    for (; ends != 0; ends &= ends - 1) {
        const char* end = p + std::countr_zero(ends);
        words.add(commonWord(item, end));
        item = afterItemEnd(end);
        if (words.full()) return false;
    }
    return true;
}

// The words of readItem and readItems: views of the bytes, in a batch.
struct Views {
    std::string_view* next;
    std::string_view* end;

    // No plain-run scan: a run of views would take no less than the blocks' own.
    static constexpr bool scansRuns = false;
    bool full() const { return next == end; }
    static bool fits(std::size_t) { return true; }
    void add(std::string_view word) { *next++ = word; }
    bool take(const char* p, std::uint64_t ends, const char*& item) { return addEach(*this, p, ends, item); }
};

// The words of storeItems: copies in the store.
struct Stored {
    WordStore& store;

    static constexpr bool scansRuns = true;
    bool full() const { return store.room == 0; }
    bool fits(std::size_t bytes) const { return store.used + bytes <= store.capacity; }
    void add(std::string_view word) {
        char* const at = store.bytes + store.used;
        // At least WordStore::copySlack bytes may be read from the start of a word the scan gives.
        std::memcpy(at, word.data(), WordStore::copySlack);
        if (word.size() > WordStore::copySlack) std::memcpy(at, word.data(), word.size());
        store.used += word.size();
        *store.ends++ = static_cast<std::uint32_t>(store.used);
        --store.room;
        ++store.classes[static_cast<std::size_t>(classOf(word))];
    }
    bool take(const char* p, std::uint64_t ends, const char*& item) { return addEach(*this, p, ends, item); }
    const char* run(const PlainRuns& runs, const char* p, const char* stop, const char*& item) {
        return runs.store(p, stop, item, store);
    }
};

// The count of skipToEnd: the items of a block counted at once.
struct Counted {
    std::int64_t items = 0;

    static constexpr bool scansRuns = true;
    static bool full() { return false; }
    static bool fits(std::size_t) { return true; }
    bool take(const char* p, std::uint64_t ends, const char*& item) {
        if (ends != 0) {
            items += bitCount(ends);
            item = afterItemEnd(p + 63 - std::countl_zero(ends));
        }
        return true;
    }
    const char* run(const PlainRuns& runs, const char* p, const char* stop, const char*& item) {
        return runs.count(p, stop, item, items);
    }
};

}  // namespace

BlockScan::BlockScan(Simd simd, bool lfEndsItems)
    : blockBits_(blockBitsOf(simd)), plainRuns_(plainRunsOf(simd, lfEndsItems)), lfEndsItems_(lfEndsItems) {}

// Inlined into each scan: a call to it would cost more than the scan of a block or two.
template <typename Sink>
[[gnu::always_inline]] inline const char* BlockScan::take(const char* from, const char* limit, Sink& sink) const {
    const char* item = from;
    const char* p = from;
    bool crBefore = false;
    BlockBits bits[blocksAtOnce];
    // One block first: a call for one word looks at no more, and the plain runs are scanned from
    // a byte that has one before it.
    for (std::size_t most = 1; !sink.full(); most = blocksAtOnce) {
        const std::size_t count = blocksAhead(p, limit, most);
        if (count == 0) break;
        blockBits_(p, count, bits);
        for (std::size_t block = 0; block < count; ++block, p += 64) {
            // A block is taken only while the item under way cannot have gathered too many
            // characters by its end (the item rules raise that error), and its words fit.
            const auto reach = static_cast<std::size_t>(p + 64 - item);
            if (reach > maxItemLength || !sink.fits(reach)) return item;
            const BlockEnds found = commonEnds(bits[block], p, limit, lfEndsItems_, crBefore);
            if (!sink.take(p, found.ends, item) || found.stops) return item;
            crBefore = found.crLast;
        }
        if constexpr (Sink::scansRuns) {
            p = sink.run(plainRuns_, p, limit - 1, item);
            crBefore = p[-1] == '\r';
        }
    }
    return item;
}

BlockScan::Viewed BlockScan::view(const char* from, const char* limit, std::span<std::string_view> words) const {
    Views views{words.data(), words.data() + words.size()};
    const char* const end = take(from, limit, views);
    return {end, static_cast<std::size_t>(views.next - words.data())};
}

const char* BlockScan::store(const char* from, const char* limit, WordStore& store) const {
    Stored stored{store};
    return take(from, limit, stored);
}

const char* BlockScan::count(const char* from, const char* limit, std::int64_t& items) const {
    Counted counted;
    const char* const end = take(from, limit, counted);
    items += counted.items;
    return end;
}

}  // namespace keldo
