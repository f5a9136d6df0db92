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
    std::optional<AliasWords> written(const NumberedAliasWords& composed) {
        if (!passes(composed)) return std::nullopt;
        return writtenWords(composed.lead, composed.tail);
    }

    // The same in two steps, for the loop that asks it of every alias it composes: whether
    // `composed` passes, a few reads of its two words' forms once they are made; then the words
    // as written of an alias that passed. Inline, so that no answer goes through memory.
    [[gnu::always_inline]] bool passes(const NumberedAliasWords& composed) {
        const WordForm& lead = formOf(composed.lead, composed.words.lead);
        const WordForm& tail = formOf(composed.tail, composed.words.tail);
        // A word that rules out every alias it stands in counts more characters than any budget.
        if (std::int64_t{lead.characters} + std::int64_t{tail.characters} > characterBudget_) return false;
        if (lead.pairWord != 0 && tail.pairWord != 0 &&
            choices_.blocks.pairs.count(std::uint64_t{lead.pairWord - 1} << 32 | std::uint64_t{tail.pairWord - 1}) != 0) {
            return false;
        }
        // A text that runs from the lead word into the tail word; one inside either word alone
        // has ruled that word out already.
        return lead.matchEnd == TextMatcher::start || !matcher_.crosses(lead.matchEnd, tail.opening());
    }
    AliasWords writtenWords(std::int32_t lead, std::int32_t tail) const {
        const WordForm& leadForm = forms_[static_cast<std::size_t>(lead)];
        const WordForm& tailForm = forms_[static_cast<std::size_t>(tail)];
        return {std::string_view(leadForm.text, leadForm.shownLength), std::string_view(tailForm.text, tailForm.shownLength)};
    }

private:
    // What the rules need of one word: compact, so that the forms of the words a run meets stay
    // in the processor's caches. All zero until the word is met.
    struct WordForm {
        // The written form, then the opening when it is longer than shortOpening; null until
        // the form is made.
        const char* text;
        std::uint32_t shownLength;
        std::uint32_t openingLength;
        // The characters of the written form; ruledOut for a word blocked alone, holding a
        // *text*, or without an ASCII form under --ascii.
        std::uint32_t characters;
        // Where the matcher stands after the word's matching form.
        std::uint32_t matchEnd;
        // Its number among the words of two-word rules plus 1; 0 for none.
        std::uint32_t pairWord;
        // The opening: the first bytes of the matching form without blanks, as many as a text
        // that runs on from a lead word can take (openingLength). Most are short enough to be
        // kept here, where an alias that this word ends reads no other place to look at them.
        char shortOpening[4];
        std::string_view opening() const {
            return {openingLength <= sizeof shortOpening ? shortOpening : text + shownLength, openingLength};
        }
    };
    static constexpr std::uint32_t ruledOut = 0xFFFFFFFFu;

    const WordForm& formOf(std::int32_t number, std::string_view word) {
        WordForm& form = forms_[static_cast<std::size_t>(number)];
        if (form.text == nullptr) [[unlikely]] makeForm(form, word);
        return form;
    }
    void makeForm(WordForm& form, std::string_view word);
    // A copy of `text` then `more` that stays where it is as long as the rules.
    const char* kept(std::string_view text, std::string_view more);

    const WordList* words_ = nullptr;
    NameChoices choices_;
    TextMatcher matcher_;
    // The most characters the two words of an alias may take together, the delimiter's taken
    // off (-1: not even the delimiter fits); every pair of words fits it without --max-length.
    std::int64_t characterBudget_ = 0;
    struct Free {
        void operator()(WordForm* forms) const noexcept;
    };
    // By word number; zeroed pages come from the system as they are touched, so that a large
    // list costs the words met.
    std::unique_ptr<WordForm[], Free> forms_;
    // The texts, in blocks that never move.
    std::vector<std::unique_ptr<char[]>> texts_;
    std::size_t textRoom_ = 0;
    char* textEnd_ = nullptr;
    // What making a form takes, kept from one word to the next.
    std::string matching_;
};

}  // namespace keldo
