/*
 * Works out a word list's figures: one by arithmetic on its class counts, two by running the
 * generator's draws and counting different results, one by hashing the words. Nothing is kept
 * between calls.
 */
#include "generator/list_figures.h"

#include <algorithm>
#include <string>
#include <vector>

#include "generator/alias.h"
#include "generator/cycle_walks.h"
#include "generator/random_source.h"
#include "generator/sha256.h"
#include "wordlist/word_list.h"

namespace keldo {

std::uint64_t allowedPairs(const ClassCounts& counts) {
    // With 3 plain, 1 lead and 2 tail words: 4 * 5 - 3 = 17.
    const auto plain = static_cast<std::uint64_t>(counts.plain);
    const auto first = plain + static_cast<std::uint64_t>(counts.lead);
    const auto last = plain + static_cast<std::uint64_t>(counts.tail);
    // Every first with every last, less the plain words paired with themselves.
    return first * last - plain;
}

std::uint64_t reachablePairs(const WordList& words) {
    const std::int32_t n = words.count();
    if (n < 2) return 0;
    const auto side = static_cast<std::uint64_t>(n);
    // One bit for each pair of word numbers while that takes less room than the pairs themselves
    // (32 MB for a list of 16 383 words); beyond, the pairs are sorted.
    constexpr std::uint64_t attempts = RandomSource::period / 2;
    // Up to 23 170 words the bits fit in 64 MB.
    if (side * side / 8 <= attempts * sizeof(std::uint64_t)) {
        // Rounded up to whole 64-bit units; a pair must be below side * side to have its bit here.
        std::vector<std::uint64_t> seen((side * side + 63) / 64);
        std::uint64_t pairs = 0;
        forEachCyclePair(words, [&](std::uint64_t pair) {
            std::uint64_t& bits = seen[pair / 64];
            const std::uint64_t mask = std::uint64_t{1} << (pair % 64);
            // Counts a pair only while its bit is clear, so this must come before the bit is set.
            pairs += (bits & mask) == 0;
            bits |= mask;
        });
        return pairs;
    }
    std::vector<std::uint64_t> drawn;
    drawn.reserve(attempts);
    forEachCyclePair(words, [&](std::uint64_t pair) { drawn.push_back(pair); });
    // std::unique drops only adjacent repeats, hence the sort.
    std::sort(drawn.begin(), drawn.end());
    return static_cast<std::uint64_t>(std::unique(drawn.begin(), drawn.end()) - drawn.begin());
}

std::uint64_t firstPagesInADay(const WordList& words) {
    return countFirstPagesInADay([&words](RandomSource& random) { return composeAliasWords(words, random); });
}

std::string listFingerprint(const WordList& words) {
    Sha256 hasher;
    hasher.add(std::string_view("keldo-list-v1\0", 14));
    // The explicit length 1 keeps the 0 byte, which a plain C string would lose.
    hasher.add(std::string_view(words.textEncoding() == TextEncoding::utf8 ? "\1" : "\0", 1));
    for (std::int32_t i = 1; i <= words.count(); ++i) {
        const std::string_view word = words.word(i);
        const auto size = static_cast<std::uint32_t>(word.size());
        // The length marks where each word ends: without it, the lists ab, c and a, bc would hash
        // alike.
        const char length[4] = {static_cast<char>(size >> 24), static_cast<char>(size >> 16), static_cast<char>(size >> 8),
                                static_cast<char>(size)};
        hasher.add(std::string_view(length, 4));
        hasher.add(word);
    }
    return hexDigits(hasher.digest(), 16);
}

}  // namespace keldo
