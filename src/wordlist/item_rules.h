// The item rules of KELDO.DAT, byte by byte: how the bytes of a list make comma- and
// line-separated items with optional quotes, and what word each item gives. The item reader has
// them read every item that the block scan (block_scan.h) leaves; for the others both give the
// same items.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "wordlist/read_buffer.h"

namespace keldo {

// How the reader takes the bytes it may read two ways.
struct ItemRules {
    // A line end of LF alone ends an item as CR LF does, for lists written on Linux. Otherwise an
    // LF outside quotes is dropped and lines that end in LF alone join into one item.
    bool lfEndsItems = false;
};

// The word of an item's gathered characters: leading spaces, tabs and LFs dropped; then either
// what follows a quote up to the next one, or the rest without its trailing spaces. Plain items
// never gather a comma and quoted ones begin with their quote, so no comma is looked for.
std::string_view wordOfItem(std::string_view characters);

// Reads items by every rule from a buffer, into an item buffer of its own.
class ItemGatherer {
public:
    // Raises error::outOfStringSpace when the item buffer does not fit in memory.
    explicit ItemGatherer(ItemRules rules);

    // Reads the next item of `bytes` and what ends it (its comma or line end), and gives its
    // word: valid until the next call. At least WordStore::copySlack bytes may be read from its
    // start. Raises error::inputPastEndOfFile when the list ends before an item begins,
    // error::illegalFunctionCall when the item gathers more than 32 766 characters, and the
    // buffer's errors.
    std::string_view gather(ReadBuffer& bytes) {
        keeping_ = true;
        gatherItem(bytes);
        return wordOfItem({item_.get(), itemLength_});
    }
    // Reads the next item as gather does, and drops it. Gives how many characters it gathered:
    // never fewer than its word has.
    std::size_t pass(ReadBuffer& bytes) {
        keeping_ = false;
        gatherItem(bytes);
        return itemLength_;
    }

    // True once an item read since the start (or startOver) joined lines at an LF: what a list
    // written on Linux without --lf most likely means.
    bool joinedAnyLines() const { return joinedAnyLines_; }
    // The NUL bytes passed by since the start (or startOver): no text file holds one.
    std::uint64_t nulBytes() const { return nulBytes_; }
    void startOver();

private:
    void gatherItem(ReadBuffer& bytes);
    // Adds characters to the item under way: copied while it is kept, counted while it is passed.
    void addCharacters(const char* characters, std::size_t length);
    // Gathers bytes up to the next stop byte of a plain or a quoted item, passing NUL bytes by;
    // gives that byte, which is left unread, or -1 at the end of the list.
    template <bool quoted>
    int gatherToStop(ReadBuffer& bytes);
    // The steps of gatherItem, their one caller, made part of it (item_rules.cpp).
    inline void gatherPlain(ReadBuffer& bytes);
    inline void gatherQuoted(ReadBuffer& bytes);
    inline void endQuotedItem(ReadBuffer& bytes);

    ItemRules rules_;
    std::unique_ptr<char[]> item_;
    std::size_t itemLength_ = 0;
    // False while an item is passed: its characters are counted, not stored.
    bool keeping_ = true;
    // The item under way has joined lines at an LF: what a too long item most likely means.
    bool joinedLines_ = false;
    bool joinedAnyLines_ = false;
    std::uint64_t nulBytes_ = 0;
};

}  // namespace keldo
