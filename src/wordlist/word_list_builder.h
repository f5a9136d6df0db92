// The loader's table between its two passes, for word_list.cpp and its tests: made at the size
// the first pass counted, filled by the second from the item reader in batches.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "wordlist/block_allocator.h"
#include "wordlist/item_reader.h"
#include "wordlist/list_encoding.h"
#include "wordlist/list_limits.h"
#include "wordlist/word_class.h"

namespace keldo {

class WordList;

// The table between the loader's passes: made at the size the first pass counted, filled by the
// second, which may meet fewer items but never stores more. Each word's class, the counts of the
// classes and what the words come to as UTF-8 are taken as the words are stored, so that nothing
// walks the words again.
class WordListBuilder {
public:
    // Makes the table for `items` words and a block of `wordBytes` bytes for them (the words may
    // take less, or more if the file changed or is turned into UTF-8: see ItemReader::Skipped).
    // The words are stored as read, or turned from `from` (ISO 8859-1 or code page 1252) into
    // UTF-8. Raises error::subscriptOutOfRange for more than `most` items, error::outOfMemory
    // when the table does not fit in memory, error::outOfStringSpace when the words do not.
    WordListBuilder(std::int64_t items, std::uint64_t wordBytes, std::int32_t most = maxWordCount,
                    ListEncoding from = ListEncoding::cp437);

    // Stores the items of `reader` until its file ends or every entry is filled, and whether any
    // of them joined lines.
    void fill(ItemReader& reader);
    // Stores `words`, which lie anywhere in memory, until every entry is filled.
    void add(std::span<const std::string_view> words);

    // What the words stored so far come to as UTF-8.
    const Utf8Tally& tally() const { return tally_; }

    // The list of the words stored, n of them, its bytes read as `encoding`, by the guess when
    // `guessed`, with what its bytes look like (list_look.h).
    WordList finish(ListEncoding encoding = ListEncoding::cp437, bool guessed = true) &&;

private:
    // The bytes the block keeps beyond its words: a word the reader gave that is no longer is
    // copied as 16 bytes, which may reach that far.
    static constexpr std::size_t copySlack = ItemReader::wordSlack;

    // Stores the words of the file as read, the reader copying most of them into the block
    // itself.
    void fillAsRead(ItemReader& reader);
    // Stores a word as readItems gives it, with copySlack readable bytes from its start.
    void storeRead(std::string_view word);
    // Stores words one by one, turned into UTF-8 where `from_` asks for it.
    void storeEach(std::span<const std::string_view> words);
    // Room for `bytes` more bytes in the block (and the copy's slack).
    void makeRoom(std::size_t bytes);
    // Ends word stored_ + 1, `word`, at `used_`.
    void endWord(std::string_view word) {
        starts_[++stored_] = static_cast<std::uint32_t>(used_);
        ++counts_[static_cast<std::size_t>(classOf(word))];
    }

    // What finish hands to the list: the block of words and the table of where each ends (see
    // WordList), whether any word joined lines, and the NUL bytes the reader passed by.
    BlockVector<char> bytes_;
    BlockVector<std::uint32_t> starts_;
    bool joinedLines_ = false;
    std::uint64_t nulBytes_ = 0;
    // The words stored and the entries not yet filled; the bytes of the block in use.
    std::size_t stored_ = 0;
    std::size_t room_;
    std::size_t used_ = 0;
    ListEncoding from_;
    Utf8Tally tally_;
    // The words of each class, by WordClass.
    std::array<std::int32_t, 4> counts_{};
};

}  // namespace keldo
