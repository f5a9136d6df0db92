// Turns two random word numbers into an alias under the markers that words carry as their last
// character: "@" never used, "*" leads only, "." trails only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/run_error.h"
#include "generator/random_source.h"
#include "wordlist/word_class.h"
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

// The longest two words an alias holds, with the blank between them: 32 767 bytes.
constexpr std::size_t longestWordPair = 32766;
[[noreturn]] void raiseAliasTooLong();
// Raises error::illegalFunctionCall, as Alias::text() does, for words too long to stand together.
inline void requireAliasFits(std::string_view lead, std::string_view tail) {
    if (lead.size() + tail.size() > longestWordPair) raiseAliasTooLong();
}

// The same, with the numbers of its words in the list, for callers that tell aliases apart by
// them: two aliases of the same numbers are the same text.
struct NumberedAliasWords {
    AliasWords words;
    std::int32_t lead;
    std::int32_t tail;
};
NumberedAliasWords composeNumberedAliasWords(const WordList& words, RandomSource& random);

// One attempt of the composition: the two word numbers drawn from where `random` stands, as an
// alias when they pass the marker rules. For the figures that look at every attempt the
// generator can make.
std::optional<NumberedAliasWords> attemptAlias(const WordList& words, RandomSource& random);

// What a list of `wordCount` words in these classes has that keeps its usable words from ever
// forming a pair ("only words ending in '*', ..."); empty when some pair passes the marker rules.
std::string noPairReason(const ClassCounts& counts, std::int64_t wordCount);

// Raises error::noAliasCanBeFormed when the list's usable words can never form a pair; its detail
// names the list as `listName` and the kinds of words it lacks.
void requirePairableWords(const WordList& words, std::string_view listName = "KELDO.DAT");

// The generator, which cannot know the list's name, raises error::noAliasCanBeFormed without it
// when it never draws two usable words together: `failure`'s line then names the list as
// `listName`. Other failures are left as they are.
void nameTheList(RunError& failure, std::string_view listName);

}  // namespace keldo
