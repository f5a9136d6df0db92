#include "generator/list_figures.h"

#include <bitset>
#include <string>
#include <unordered_set>
#include <vector>

#include "generator/alias.h"
#include "generator/pair_rules.h"
#include "generator/random_source.h"
#include "wordlist/word_list.h"

namespace keldo {

std::uint64_t allowedPairs(const ClassCounts& counts) {
    const auto plain = static_cast<std::uint64_t>(counts.plain);
    const auto first = plain + static_cast<std::uint64_t>(counts.lead);
    const auto last = plain + static_cast<std::uint64_t>(counts.tail);
    // Every first with every last, less the plain words paired with themselves.
    return first * last - plain;
}

std::uint64_t reachablePairs(const WordList& words) {
    const std::int16_t n = words.count();
    if (n < 2) return 0;
    std::vector<WordClass> classes(static_cast<std::size_t>(n) + 1);
    for (int i = 1; i <= n; ++i) classes[static_cast<std::size_t>(i)] = classOf(words.word(i));

    // One bit for each (lead, tail) pair of word numbers: 32 MB for the largest list.
    const auto side = static_cast<std::uint64_t>(n);
    std::vector<std::uint64_t> seen((side * side + 63) / 64);
    std::uint64_t pairs = 0;
    RandomSource random;
    for (std::uint32_t start = 0; start < RandomSource::period; start += 2) {
        random.setState(start);
        auto [r1, r2] = random.drawWordNumbers(n);
        if (r1 == r2) continue;
        WordClass c1 = classes[static_cast<std::size_t>(r1)];
        WordClass c2 = classes[static_cast<std::size_t>(r2)];
        if (rejected(c1, c2)) continue;
        orderPair(r1, r2, c1, c2);
        const std::uint64_t bit = static_cast<std::uint64_t>(r1 - 1) * side + static_cast<std::uint64_t>(r2 - 1);
        std::uint64_t& word = seen[bit / 64];
        const std::uint64_t mask = std::uint64_t{1} << (bit % 64);
        pairs += (word & mask) == 0;
        word |= mask;
    }
    return pairs;
}

std::uint64_t firstPagesInADay(const WordList& words) {
    // Seeding replaces bits 8-23 of the starting state and keeps its low byte, 0: the seconds that
    // share a fold share their pages, so each fold's page is made once.
    std::bitset<65536> folds;
    const RandomSource start;
    for (int second = 0; second < 86400; ++second) {
        RandomSource random = start;
        seedFromClock(random, TimeOfDay{second / 3600, second / 60 % 60, second % 60, 0});
        folds.set(random.state() >> 8);
    }
    std::unordered_set<std::string> pages;
    std::string page;
    for (std::uint32_t fold = 0; fold < folds.size(); ++fold) {
        if (!folds.test(fold)) continue;
        RandomSource random = start;
        random.setState(fold << 8 | (start.state() & 0xFF));
        page.clear();
        for (int slot = 0; slot < 16; ++slot) {
            const AliasWords alias = composeAliasWords(words, random);
            // Lengths first, so that no text runs into the next.
            page += std::to_string(alias.lead.size());
            page += ':';
            page += alias.lead;
            page += std::to_string(alias.tail.size());
            page += ':';
            page += alias.tail;
        }
        pages.insert(page);
    }
    return pages.size();
}

}  // namespace keldo
