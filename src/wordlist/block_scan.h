// The common items of a word list found 64 bytes at a time. Most items of a list begin with an
// ordinary character and end in a comma or a line end, with no byte between that is dropped or
// joins lines: those are found by the bits of the bytes that end items (block_bits.h), and where
// whole runs of them come, by the plain-run scans (plain_runs.h). Each scan stops before the first
// item that only the item rules (item_rules.h) can read, and gives the same items as they do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "wordlist/block_bits.h"
#include "wordlist/plain_runs.h"

namespace keldo {

// Each scan takes the common items that begin at `from`, among the unread bytes up to `limit`,
// which the zero bytes of a buffer follow (read_buffer.h), and gives where the items it took end:
// where the next item begins. It takes no item that may end at the last byte before `limit`, whose
// LF may come with the next read, nor one that could grow longer than an item may.
class BlockScan {
public:
    // Scans with `simd`, which the processor has.
    BlockScan(Simd simd, bool lfEndsItems);

    // Gives the words of the items in `words`, as views of the bytes, until it is full: where
    // they end and how many.
    struct Viewed {
        const char* end;
        std::size_t count;
    };
    Viewed view(const char* from, const char* limit, std::span<std::string_view> words) const;
    // Stores the words of the items in `store` until its room for words or bytes runs out.
    const char* store(const char* from, const char* limit, WordStore& store) const;
    // Adds how many items there are to `items`.
    const char* count(const char* from, const char* limit, std::int64_t& items) const;

private:
    // The one loop of the three, which gives each item to `sink` (block_scan.cpp).
    template <typename Sink>
    const char* take(const char* from, const char* limit, Sink& sink) const;

    BlockBitsOf blockBits_;
    PlainRuns plainRuns_;
    bool lfEndsItems_;
};

}  // namespace keldo
