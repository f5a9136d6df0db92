// The plain stretches of a word list, which the loader's passes take at the speed of memory: runs
// of bytes in which every item ends in a comma or a line end and holds nothing that only the item
// rules read (a double quote, NUL, 1Ah, an LF alone that joins lines), so that the items can be
// counted, and their words cut out, from the bits of the bytes that end them. The item reader
// takes every other byte by its rules and hands each run to these scans; both give the same
// items.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "wordlist/block_bits.h"

namespace keldo {

// Where the second pass stores the words it takes: back to back in one block, and the offset of
// each word's end in a table, as WordList holds them.
struct WordStore {
    char* bytes = nullptr;
    // The bytes stored, and how many may be: the block holds `copySlack` more, which a word's copy
    // may write past its end.
    std::size_t used = 0;
    std::size_t capacity = 0;
    // Where the end of the next word goes, and how many more words may be stored.
    std::uint32_t* ends = nullptr;
    std::size_t room = 0;
    // The words stored of each class, by WordClass.
    std::array<std::int32_t, 4> classes{};

    static constexpr std::size_t copySlack = 16;
};

// The scans of one instruction set, for one reading of an LF alone. Each starts at `p`, whose
// byte before may be read, and takes no byte from `stop` on; the bytes up to 63 past `stop` may
// be read. The item under way at `p`, which began at `item`, holds nothing but ordinary bytes so
// far.
struct PlainRuns {
    // The first pass: takes groups of 512 bytes as long as they are plain and the item under way
    // cannot have grown too long, and adds the items that end in them to `items`. Gives where it
    // stopped; `item` is then where the item under way at that place began.
    const char* (*count)(const char* p, const char* stop, const char*& item, std::int64_t& items);
    // The second pass: takes blocks of 64 bytes as long as they are plain, no word in them has a
    // blank to trim at either end, and their words fit in `store`, and stores those words. Gives
    // where it stopped, and `item` as `count` does.
    const char* (*store)(const char* p, const char* stop, const char*& item, WordStore& store);
};

// Where the next item begins after the item end at `end` (a comma, a CR or, under --lf, an LF):
// an LF right after a CR goes with it.
inline const char* afterItemEnd(const char* end) {
    std::uint16_t two;
    std::memcpy(&two, end, 2);
    // The bytes CR, LF as they lie in memory.
    constexpr std::uint16_t crLf = std::endian::native == std::endian::little ? 0x0A0D : 0x0D0A;
    return end + 1 + (two == crLf);
}

// The scans that use `simd`, which the processor has. With Simd::bytes they take nothing: the
// item reader's own scan is as fast a byte at a time.
PlainRuns plainRunsOf(Simd simd, bool lfEndsItems);

}  // namespace keldo
