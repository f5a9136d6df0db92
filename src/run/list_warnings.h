// What makes a word list give poor aliases, said on standard error by --stats beside its figures:
// lines joined for want of --lf, words that are empty, keep blanks, hold a line feed or stand
// twice, and a list whose words can never form an alias.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "wordlist/word_class.h"

namespace keldo {

class WordList;

// The figures the warnings look at besides the words themselves.
struct ListFacts {
    ClassCounts classes;
    std::uint64_t reachablePairs = 0;
    bool lfEndsItems = false;  // --lf was given
};

// One line for each thing found, each "keldo: NAME: ..." with its line end; empty for a list with
// nothing to say. `listName` is the list as the lines name it, quoted already.
std::string listWarnings(const WordList& words, const ListFacts& facts, std::string_view listName);

}  // namespace keldo
