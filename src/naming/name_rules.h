// What the naming options make of each alias the generator composes, in their order: the block
// lists rule it out, --ascii folds its letters to ASCII or rules it out, --case writes each word
// in its case, --max-length rules out one too long as written. A run without them has no rules,
// and its aliases are the composed ones as they always were.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "generator/alias.h"
#include "naming/block_list.h"
#include "naming/text_matcher.h"
#include "naming/word_text.h"
#include "wordlist/word_list.h"

namespace keldo {

struct NameChoices {
    BlockList blocks;
    LetterCase letterCase = LetterCase::asis;
    bool ascii = false;
    // The most characters of an alias as written, its delimiter counted; 0 for no limit.
    std::uint64_t maxLength = 0;
    // What stands between the words: a blank on the screen, -d's text for -n.
    std::string delimiter = " ";

    bool any() const { return !blocks.empty() || letterCase != LetterCase::asis || ascii || maxLength != 0; }
};

class NameRules {
public:
    // No rules: every alias passes as composed.
    NameRules() = default;
    // The rules of `choices` on the aliases of `words`, which outlive them.
    NameRules(const WordList& words, NameChoices choices);

    bool none() const { return words_ == nullptr; }

    // The alias `composed` as written, or empty when the rules rule it out. The views stay valid
    // as long as the rules and the list. Each word's forms are made the first time it is met.
    std::optional<AliasWords> written(const NumberedAliasWords& composed);

private:
    // What the rules need of one word, its texts in `texts_`: compact, so that the forms of the
    // words a run meets stay in the processor's caches.
    struct WordForm {
        const char* shown = nullptr;  // the written form: the word itself, or a text of its own
        std::uint32_t shownLength = 0;
        std::uint32_t characters = 0;
        const char* matching = nullptr;  // for *text* rules: the matching form without blanks
        std::uint32_t matchingLength = 0;
        std::uint32_t matchEnd = TextMatcher::start;
        std::int64_t pairWord = -1;
        bool blocked = false;  // by a one-word rule, or a *text* inside the word
        bool noAscii = false;  // --ascii: a character without an ASCII form
    };
    // The place of the word's forms in forms_, made the first time.
    std::uint32_t formOf(std::int32_t number, std::string_view word);
    // A copy of `text` that stays where it is as long as the rules.
    const char* kept(std::string_view text);

    const WordList* words_ = nullptr;
    NameChoices choices_;
    TextMatcher matcher_;
    std::size_t delimiterCharacters_ = 0;
    struct Free {
        void operator()(std::uint32_t* index) const noexcept;
    };
    // By word number, the place of its forms in forms_ plus 1; 0 until the word is met.
    std::unique_ptr<std::uint32_t[], Free> formIndex_;
    std::vector<WordForm> forms_;
    // The texts, in blocks that never move.
    std::vector<std::unique_ptr<char[]>> texts_;
    std::size_t textRoom_ = 0;
    char* textEnd_ = nullptr;
};

}  // namespace keldo
