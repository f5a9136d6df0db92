/*
 * Reads one item a byte rule at a time, whatever blanks, quotes, NULs, joined lines or buffer
 * refills it holds. gatherItem chooses the quoted or the plain path; both use gatherToStop, which
 * adds characters up to a stop byte and leaves the position on it, so that the path decides what
 * to consume. wordOfItem then cuts the word out of the characters gathered. The length and
 * joinedLines_ begin anew with each item, while the NUL count and joinedAnyLines_ last until
 * startOver.
 */
#include "wordlist/item_rules.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <string>

#include "base/run_error.h"
#include "wordlist/list_limits.h"
#include "wordlist/plain_runs.h"
#include "wordlist/stop_search.h"

namespace keldo {

// Gives a view into `characters`, without a copy. A tab, then ab and two blanks, gives ab; in
// quotes, the blanks would stay.
std::string_view wordOfItem(std::string_view characters) {
    const char* p = characters.data();
    const char* end = p + characters.size();
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n')) ++p;
    // The quote may follow a tab, which gatherItem does not skip. Such an item was gathered as a
    // plain one, so a comma inside its quotes has already ended it.
    if (p < end && *p == '"') {
        ++p;
        const void* quote = std::memchr(p, '"', static_cast<std::size_t>(end - p));
        // Without a closing quote the word runs to the end of the item; gatherQuoted never adds
        // the closing one.
        end = quote != nullptr ? static_cast<const char*>(quote) : end;
        return {p, static_cast<std::size_t>(end - p)};
    }
    while (end > p && end[-1] == ' ') --end;
    return {p, static_cast<std::size_t>(end - p)};
}

ItemGatherer::ItemGatherer(ItemRules rules) : rules_(rules) {
    try {
        // Left as it comes: every byte is written before it is read. A word's copy reads
        // WordStore::copySlack bytes from its start, however near the end of the longest item.
        item_.reset(new char[maxItemLength + WordStore::copySlack]);
    } catch (const std::bad_alloc&) {
        fatalError(error::outOfStringSpace, "no memory left for the word being read");
    }
}

void ItemGatherer::startOver() {
    itemLength_ = 0;
    joinedAnyLines_ = false;
    nulBytes_ = 0;
}

void ItemGatherer::addCharacters(const char* characters, std::size_t length) {
    // Written as a subtraction that cannot wrap, since itemLength_ never passes the maximum. With
    // 32 760 characters gathered, 6 more fit and 7 raise the error.
    if (length > static_cast<std::size_t>(maxItemLength) - itemLength_) {
        if (joinedLines_) {
            fatalError(error::illegalFunctionCall,
                       std::string(wordTooLong) + ": its lines end in LF alone, which join into one word; "
                                                  "--lf reads each such line as a word");
        }
        fatalError(error::illegalFunctionCall, std::string(wordTooLong));
    }
    // The length counts even when nothing is kept, so that an item passed over meets the same
    // limit as one read.
    if (keeping_) std::memcpy(item_.get() + itemLength_, characters, length);
    itemLength_ += length;
}

template <bool quoted>
int ItemGatherer::gatherToStop(ReadBuffer& bytes) {
    for (;;) {
        if (!bytes.haveBytes()) return -1;
        // No limit is given: the zero bytes after the buffer's last byte stop the search.
        const char* stop = findStop<quoted>(bytes.next());
        addCharacters(bytes.next(), static_cast<std::size_t>(stop - bytes.next()));
        bytes.moveTo(stop);
        // Must come before the NUL test: a stop at the limit is the buffer's own padding, which
        // would otherwise count as NULs of the file.
        if (stop == bytes.limit()) continue;
        if (*stop != '\0') return static_cast<unsigned char>(*stop);
        // NULs are dropped and the item goes on: ab, two NULs and cd gather as abcd, and nulBytes_
        // grows by 2.
        const char* const after = skipZeros(stop, bytes.limit());
        nulBytes_ += static_cast<std::uint64_t>(after - stop);
        bytes.moveTo(after);
    }
}

[[gnu::always_inline]] inline void ItemGatherer::gatherPlain(ReadBuffer& bytes) {
    for (;;) {
        switch (gatherToStop<false>(bytes)) {
        case -1:
            return;
        case ',':
            bytes.skip();
            return;
        case '\r':
            bytes.skip();
            // peek comes after the CR is consumed, so an LF that arrives with the next read is
            // still taken with it.
            if (bytes.peek() == '\n') bytes.skip();
            return;
        case '\n':
            bytes.skip();
            if (rules_.lfEndsItems) return;
            // Only the bytes right after the LF count: a run of LFs and then one CR are dropped,
            // and the item goes on.
            joinedLines_ = joinedAnyLines_ = true;
            while (bytes.peek() == '\n') bytes.skip();
            // With ab, LF, LF, CR, cd and a comma, the item is abcd.
            if (bytes.peek() == '\r') bytes.skip();
            break;
        default:
            // The stop left is 1Ah: the list ends here, and what was gathered before it still
            // counts as an item.
            bytes.end();
            return;
        }
    }
}

[[gnu::always_inline]] inline void ItemGatherer::gatherQuoted(ReadBuffer& bytes) {
    switch (gatherToStop<true>(bytes)) {
    case -1:
        return;
    case '"':
        bytes.skip();
        return;
    default:
        bytes.end();
        return;
    }
}

// Takes the blanks after the closing quote and one comma or line end. Anything else stays unread
// and begins the next item: "ab"cd, gives ab and then cd. An LF that joins lines stays too.
[[gnu::always_inline]] inline void ItemGatherer::endQuotedItem(ReadBuffer& bytes) {
    int next;
    while ((next = bytes.peek()) == ' ') bytes.skip();
    if (next == ',') {
        bytes.skip();
    } else if (next == '\r') {
        bytes.skip();
        if (bytes.peek() == '\n') bytes.skip();
    } else if (next == '\n' && rules_.lfEndsItems) {
        bytes.skip();
    }
}

void ItemGatherer::gatherItem(ReadBuffer& bytes) {
    itemLength_ = 0;
    joinedLines_ = false;
    int first;
    while ((first = bytes.peek()) == ' ') bytes.skip();
    if (first < 0) {
        fatalError(error::inputPastEndOfFile,
                   "the file ends in blanks where a word should begin; delete the blanks after its last word");
    }
    if (first == '"') {
        // The opening quote is kept, as wordOfItem knows a quoted item by it; it counts towards
        // the longest length.
        addCharacters(bytes.next(), 1);
        bytes.skip();
        gatherQuoted(bytes);
        endQuotedItem(bytes);
    } else {
        gatherPlain(bytes);
    }
}

}  // namespace keldo
