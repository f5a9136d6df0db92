// The figures of --stats that the naming options change, and those that look at the aliases as
// written: what the generator's cycle gives once the rules have had their say.
#pragma once

#include <cstdint>

#include "naming/name_rules.h"
#include "wordlist/word_list.h"

namespace keldo {

// The aliases of the 2^23 attempts the generator's cycle makes (from every even state, once each),
// those that pass the marker rules and `rules` (none: all of those), each as its text as written.
struct CycleFigures {
    // How many different (lead, tail) pairs of word numbers they are.
    std::uint64_t reachablePairs = 0;
    // How many attempts give an alias, and the Shannon entropy of the text of one of them, in
    // bits, and the chance that two of them are the same text (the sum of p^2 over the texts).
    std::uint64_t passingAttempts = 0;
    double entropyBits = 0;
    double collisionChance = 0;
};

CycleFigures cycleFigures(const WordList& words, NameRules& rules);

// How many aliases a batch from one seed may hold before a repeat is `chance` likely, by the
// birthday approximation on aliases drawn independently with the collision chance q: 1 -
// exp(-q k (k - 1) / 2) <= chance for the largest k; 0 when q is 0 (no alias at all).
std::uint64_t aliasesBeforeARepeat(double collisionChance, double chance);

// firstPagesInADay (generator/list_figures.h) for the pages under `rules`. Only for rules that
// let some alias pass.
std::uint64_t firstPagesInADay(const WordList& words, NameRules& rules);

}  // namespace keldo
