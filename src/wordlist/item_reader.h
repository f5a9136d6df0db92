// The item reader of KELDO.DAT: reads a word list file as comma- and line-separated items with
// optional quotes, through a buffer of its own over a file descriptor, or from bytes in memory
// (a list that came through a pipe). Both passes of the loader read through it, so they meet the
// same items. Before each read of the file it gives way to an ending signal that is waiting
// (throws EndingSignal), so that a huge list can be left.
//
// Most items of a list begin with an ordinary character and end in a comma or a line end, with
// no byte between that is dropped or joins lines: those are found 64 bytes at a time, by the bits
// of the bytes that end items, and every other item is read byte by byte by the rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "wordlist/block_bits.h"

namespace keldo {

// How the reader takes the bytes it may read two ways.
struct ItemRules {
    // A line end of LF alone ends an item as CR LF does, for lists written on Linux. Otherwise an
    // LF outside quotes is dropped and lines that end in LF alone join into one item.
    bool lfEndsItems = false;
};

class ItemReader {
public:
    static constexpr std::size_t defaultBufferSize = 128 * 1024;
    // The zero bytes that must follow bytes read from memory: one ends every search, the others
    // may be read by a search that looks at 64 bytes at once.
    static constexpr std::size_t paddingSize = 64;
    // What may be read from the start of a word that readItems gives (see there).
    static constexpr std::size_t wordSlack = 16;

    // Reads from `fd`, which stays owned by the caller. Raises error::outOfMemory when the file
    // buffer does not fit in memory, error::outOfStringSpace when the item buffer does not.
    explicit ItemReader(int fd, std::size_t bufferSize = defaultBufferSize, ItemRules rules = {});
    // Reads `bytes`, which are followed in memory by paddingSize zero bytes and outlive the reader.
    ItemReader(std::string_view bytes, ItemRules rules);

    // Reads from `fd` from its start (or `bytes`, as above), as a new reader would, with the
    // buffers of this one.
    void startOver(int fd);
    void startOver(std::string_view bytes);

    // True once the reader has met the physical end of the file or a byte 1Ah, or when the next
    // byte is one of them. Consumes nothing. A 1Ah ends the file for good.
    bool atFileEnd();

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
    bool joinedLines() const { return joinedAnyLines_; }

private:
    // The next byte without consuming it; -1 at the end of the file.
    int peek();
    // Refills the buffer once it is used up; false at the physical end of the file.
    bool refill();
    void makeItemBuffer();
    // How many blocks of 64 bytes from `p` on, at most `most`, begin before the last byte read.
    std::size_t blocksAhead(const char* p, std::size_t most) const;
    // The common items from next_ on, as far as they go (see the top of this file), into
    // [word, wordsEnd) until it is full; gives the end of the words stored.
    std::string_view* readCommonItems(std::string_view* word, std::string_view* wordsEnd);
    // The same items counted into `skipped`.
    void skipCommonItems(Skipped& skipped);
    // The next item read by every rule, and its word.
    std::string_view gatheredWord();
    void gatherItem();
    void gather(const char* bytes, std::size_t length);
    // Gathers bytes up to the next stop byte of a plain or a quoted item, passing NUL bytes by;
    // gives that byte, which is left unread, or -1 at the end of the file.
    template <bool quoted>
    int gatherToStop();
    void gatherPlain();
    void gatherQuoted();
    void endQuotedItem();

    struct PageAlignedDelete {
        void operator()(char* block) const noexcept;
    };

    int fd_ = -1;  // -1 for bytes in memory
    std::size_t bufferSize_;
    ItemRules rules_;
    BlockBitsOf blockBits_;
    // bufferSize_ bytes and paddingSize that always hold zero bytes right after the unread ones,
    // so that a search for stop bytes ends at limit_ without counting and may look a few bytes
    // ahead of it. None for bytes in memory, which come with their padding.
    std::unique_ptr<char, PageAlignedDelete> buffer_;
    // The unread bytes of the buffer.
    const char* next_ = nullptr;
    const char* limit_ = nullptr;
    // The physical end or a 1Ah has been met; nothing is read any more.
    bool ended_ = false;

    std::unique_ptr<char[]> item_;
    std::size_t itemLength_ = 0;
    // False while an item is skipped: its characters are counted, not stored.
    bool keeping_ = true;
    // The item under way has joined lines at an LF: what a too long item most likely means.
    bool joinedLines_ = false;
    bool joinedAnyLines_ = false;
};

}  // namespace keldo
