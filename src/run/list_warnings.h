// What makes a word list give poor aliases, said on standard error by --stats beside its figures:
// a list that is probably not what it was read as, lines joined for want of --lf, words that are
// empty, keep blanks, hold a line feed or stand twice, and a list whose words can never form an
// alias.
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
// nothing to say. `listName` is the list as the lines name it, quoted already. The first is the
// list's hint, when it has one.
std::string listWarnings(const WordList& words, const ListFacts& facts, std::string_view listName);

// The line that says what the list's bytes look like when they are probably not what they were
// read as (WordList::look: ISO 8859-1 or code page 1252 read as code page 437, or no text at
// all), in the form of the warnings; empty when there is nothing to say. Every run that loads a
// list says it once: one with a screen before the screen opens, where its frame writes such
// lines (the terminal: standard error), -n before its aliases, --stats among its warnings.
std::string listHint(const WordList& words, std::string_view listName);

}  // namespace keldo
