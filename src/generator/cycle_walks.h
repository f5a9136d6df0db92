// How the figures walk the generator: the pairs of word numbers its whole cycle draws, and the
// first pages the seconds of a day give.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <unordered_set>

#include "generator/alias.h"

#include "generator/pair_rules.h"
#include "generator/random_source.h"
#include "wordlist/word_list.h"

namespace keldo {

// Calls `take(pair)` for the attempt from each even state (every state a run's attempts start
// from) that passes the markers, its pair as the number (lead - 1) * count + (tail - 1), in the
// order of the states: 2^23 attempts, some of one pair.
template <typename Take>
void forEachCyclePair(const WordList& words, Take take) {
    const std::int32_t n = words.count();
    const auto side = static_cast<std::uint64_t>(n);
    RandomSource random;
    for (std::uint32_t start = 0; start < RandomSource::period; start += 2) {
        random.setState(start);
        auto [r1, r2] = random.drawWordNumbers(n);
        if (r1 == r2) continue;
        WordClass c1 = words.wordClass(r1);
        WordClass c2 = words.wordClass(r2);
        if (rejected(c1, c2)) continue;
        orderPair(r1, r2, c1, c2);
        take(static_cast<std::uint64_t>(r1 - 1) * side + static_cast<std::uint64_t>(r2 - 1));
    }
}

// How many different first pages (sixteen alias texts, in order) the seeds of the 86 400 whole
// seconds give, each alias composed by `compose(random)` (an AliasWords).
template <typename Compose>
std::uint64_t countFirstPagesInADay(Compose compose) {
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
            const AliasWords alias = compose(random);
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
