// The item reader of KELDO.DAT: reads a word list as comma- and line-separated items with
// optional quotes, through a buffer of its own over a file descriptor, or from bytes in memory
// (a list that came through a pipe). Both passes of the loader read through it, so they meet the
// same items.
//
// It holds the buffer (read_buffer.h) and has each item read one of two ways: the common items,
// which begin with an ordinary character and end in a comma or a line end, by the block scan
// (block_scan.h), 64 bytes at a time; every other item by the item rules (item_rules.h), a byte
// at a time. Both give the same items.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "wordlist/block_bits.h"
#include "wordlist/block_scan.h"
#include "wordlist/item_rules.h"
#include "wordlist/plain_runs.h"
#include "wordlist/read_buffer.h"

namespace keldo {

class ItemReader {
public:
    static constexpr std::size_t defaultBufferSize = ReadBuffer::defaultSize;
    // The zero bytes that must follow bytes read from memory (see ReadBuffer).
    static constexpr std::size_t paddingSize = ReadBuffer::paddingSize;
    // What may be read from the start of a word that readItems gives (see there).
    static constexpr std::size_t wordSlack = WordStore::copySlack;

    // Reads from `fd`, which stays owned by the caller, scanning with `simd` (which the processor
    // has). Raises error::outOfMemory when the file buffer does not fit in memory,
    // error::outOfStringSpace when the item buffer does not.
    explicit ItemReader(int fd, std::size_t bufferSize = defaultBufferSize, ItemRules rules = {},
                        Simd simd = fastestSimd());
    // Reads `bytes`, which are followed in memory by paddingSize zero bytes and outlive the reader.
    ItemReader(std::string_view bytes, ItemRules rules, Simd simd = fastestSimd());

    // Reads from `fd` from its start (or `bytes`, as above), as a new reader would, with the
    // buffers of this one.
    void startOver(int fd);
    void startOver(std::string_view bytes);

    // True once the reader has met the physical end of the file or a byte 1Ah, or when the next
    // byte is one of them. Consumes nothing. A 1Ah ends the file for good.
    bool atFileEnd() { return bytes_.peek() < 0; }

    // Reads one item and what ends it (its comma or line end), and gives its word: valid until the
    // next call. Raises error::inputPastEndOfFile when the file ends before an item begins,
    // error::illegalFunctionCall when the item gathers more than 32 766 characters, and
    // error::pathFileAccessError when a read fails.
    std::string_view readItem();

    // Reads items as readItem does into `words` (not empty), as many as are at hand: at least one
    // unless the file has ended. Gives how many. Their words are valid until the next call and lie
    // in file order in one stretch of memory, from the first word's start to the last word's end,
    // with nothing but the ASCII bytes that end and trim items between them. At least wordSlack
    // bytes may be read from the start of each, however short it is.
    std::size_t readItems(std::span<std::string_view> words);

    // Stores the items at hand in `store` as readItems reads them, their words copied, until its
    // room for words or bytes runs out (see WordStore), and gives the stretch of the file's bytes
    // that held them, as readItems does. Takes only the items that the block scan finds: none when
    // the next one is to be read by the rules, when it does not fit, or when the file has ended
    // (readItems then reads it).
    std::string_view storeItems(WordStore& store);

    // What the items left in the file come to: how many, and bytes enough for the stretches that
    // readItems gives for them in batches of any size (never fewer than the lengths of their
    // words).
    struct Skipped {
        std::int64_t items = 0;
        std::uint64_t bytes = 0;
    };
    // Reads every item left, as readItem does, and drops it.
    Skipped skipToEnd();

    // True once an item read since the start (or startOver) joined lines at an LF: what a list
    // written on Linux without --lf most likely means.
    bool joinedLines() const { return rules_.joinedAnyLines(); }
    // The NUL bytes the items read since the start (or startOver) passed by: they are part of no
    // word, and no text file holds one.
    std::uint64_t nulBytes() const { return rules_.nulBytes(); }

private:
    // The common items from the next byte on, given to `words` until it is full; how many.
    std::size_t viewCommonItems(std::span<std::string_view> words);

    ReadBuffer bytes_;
    BlockScan scan_;
    ItemGatherer rules_;
};

}  // namespace keldo
