// Turns two random word numbers into an alias under the markers that words carry as their last
// character: "@" never used, "*" leads only, "." trails only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "generator/random_source.h"
#include "wordlist/word_list.h"

namespace keldo {

struct Alias {
    std::string lead;  // markers removed
    std::string tail;
    // lead, one blank, tail; nothing trimmed. Raises error::illegalFunctionCall when it would
    // exceed 32 767 bytes.
    std::string text() const;
};

// Draws pairs until one passes the marker rules. Raises error::noAliasCanBeFormed when 2^23 attempts in
// a row fail: from there on the generator's attempts only repeat.
Alias composeAlias(const WordList& words, RandomSource& random);

// The same composition, its words as views into `words` (valid as long as the list), for callers
// that only copy them on.
struct AliasWords {
    std::string_view lead;
    std::string_view tail;
};
AliasWords composeAliasWords(const WordList& words, RandomSource& random);

// The same composition as the numbers of its two words, the lead word's first, for callers that
// tell aliases apart by them: two aliases of the same numbers have the same text.
struct AliasPair {
    std::int16_t lead;
    std::int16_t tail;
};
AliasPair composeAliasPair(const WordList& words, RandomSource& random);

// The words of `pair` as an alias, their markers removed.
AliasWords aliasWords(const WordList& words, AliasPair pair);

// Raises error::noAliasCanBeFormed when the list's usable words can never form a pair; its detail
// names the list as `listName` and the kinds of words it lacks.
void requirePairableWords(const WordList& words, std::string_view listName = "KELDO.DAT");

}  // namespace keldo
