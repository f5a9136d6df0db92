// The loader's table between its two passes, for word_list.cpp and its tests: made at the size
// the first pass counted, filled by the second from the item reader in batches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "wordlist/item_reader.h"
#include "wordlist/word_list.h"

namespace keldo {

// The table between the loader's passes: made at the size the first pass counted, filled by the
// second, which may meet fewer items but never stores more.
class WordListBuilder {
public:
    // Makes the table for `items` words and a block of `wordBytes` bytes for them (the words may
    // take less, or more if the file changed: see ItemReader::Skipped). Raises
    // error::subscriptOutOfRange for 16 384 items or more, error::outOfMemory when the table does
    // not fit in memory, error::outOfStringSpace when the words do not.
    WordListBuilder(std::int64_t items, std::uint64_t wordBytes);

    // Stores the items of `reader` until its file ends or every entry is filled, and whether any
    // of them joined lines.
    void fill(ItemReader& reader);
    // Stores `words`, which lie anywhere in memory, until every entry is filled.
    void add(std::span<const std::string_view> words);

    // The list of the words stored, n of them.
    WordList finish() &&;

private:
    WordList list_;
    // The entries not yet filled.
    std::size_t room_;
};

}  // namespace keldo
