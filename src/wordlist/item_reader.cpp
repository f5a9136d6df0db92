/*
 * Gives the items of a list by passing one read position between the block scan and the item
 * rules. The scan sees just the bytes at hand and stops where an item begins; the position is
 * moved there, so that the rules can read that item whole, refilling the buffer if need be. Each
 * method that scans must move the position before anything else reads.
 */
#include "wordlist/item_reader.h"

namespace keldo {

ItemReader::ItemReader(int fd, std::size_t bufferSize, ItemRules rules, Simd simd)
    : bytes_(fd, bufferSize), scan_(simd, rules.lfEndsItems), rules_(rules) {}

ItemReader::ItemReader(std::string_view bytes, ItemRules rules, Simd simd)
    : bytes_(bytes), scan_(simd, rules.lfEndsItems), rules_(rules) {}

// The scan needs no reset: it keeps its choice of functions and the LF rule, nothing about the
// bytes read.
void ItemReader::startOver(int fd) {
    bytes_.startOver(fd);
    rules_.startOver();
}

void ItemReader::startOver(std::string_view bytes) {
    bytes_.startOver(bytes);
    rules_.startOver();
}

std::size_t ItemReader::viewCommonItems(std::span<std::string_view> words) {
    if (bytes_.ended()) return 0;
    const BlockScan::Viewed viewed = scan_.view(bytes_.next(), bytes_.limit(), words);
    bytes_.moveTo(viewed.end);
    return viewed.count;
}

std::string_view ItemReader::readItem() {
    std::string_view word;
    // Where the scan takes nothing, the rules read the item or raise the error for a list that has
    // ended.
    return viewCommonItems(std::span(&word, 1)) == 1 ? word : rules_.gather(bytes_);
}

std::size_t ItemReader::readItems(std::span<std::string_view> words) {
    const std::size_t taken = viewCommonItems(words);
    if (taken > 0) return taken;
    // Any other item may refill the buffer that holds the words given before it, so it comes
    // first in a call.
    if (atFileEnd()) return 0;
    words[0] = rules_.gather(bytes_);
    return 1;
}

std::string_view ItemReader::storeItems(WordStore& store) {
    if (bytes_.ended() || store.room == 0) return {};
    const char* const first = bytes_.next();
    const char* const end = scan_.store(first, bytes_.limit(), store);
    bytes_.moveTo(end);
    // The stretch includes what ends the items: "ab,cd," gives six bytes for four of words.
    return {first, static_cast<std::size_t>(end - first)};
}

ItemReader::Skipped ItemReader::skipToEnd() {
    Skipped skipped;
    for (;;) {
        if (!bytes_.ended()) {
            const char* const first = bytes_.next();
            const char* const end = scan_.count(first, bytes_.limit(), skipped.items);
            // The stretch of the items counted: what readItems copies of them is never more.
            skipped.bytes += static_cast<std::uint64_t>(end - first);
            bytes_.moveTo(end);
        }
        // Asked before the rules read on, since they raise an error where no item begins.
        if (atFileEnd()) return skipped;
        skipped.bytes += rules_.pass(bytes_);
        ++skipped.items;
    }
}

}  // namespace keldo
