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
#include "wordlist/word_class.h"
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
        if (!passes(composed.lead, composed.tail)) return std::nullopt;
        return writtenWords(composed.lead, composed.tail);
    }

    // The same in steps, for the composition of written aliases (written_aliases.h), which asks
    // them of every attempt and has them inline: the class of word `number` by its marker, kept
    // here as it is met, so that an attempt reads the rules' entry of a word and not the list;
    // whether the alias of words `lead` and `tail`, in that order, passes, a few reads of their
    // forms; and the words as written of an alias that passed.
    WordClass wordClass(std::int32_t number) {
        std::uint8_t& known = classes_[static_cast<std::size_t>(number)];
        if (known == 0) [[unlikely]] known = static_cast<std::uint8_t>(static_cast<unsigned>(words_->wordClass(number)) + 1);
        return static_cast<WordClass>(known - 1);
    }
    [[gnu::always_inline]] bool passes(std::int32_t leadNumber, std::int32_t tailNumber) {
        const WordForm& lead = formOf(leadNumber);
        const WordForm& tail = formOf(tailNumber);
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
    // Has the form of word `number` fetched into the caches for an attempt to come; advice only.
    void prefetchForm(std::int32_t number) const { __builtin_prefetch(&forms_[static_cast<std::size_t>(number)]); }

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

    const WordForm& formOf(std::int32_t number) {
        WordForm& form = forms_[static_cast<std::size_t>(number)];
        if (form.text == nullptr) [[unlikely]] makeForm(form, number);
        return form;
    }
    // The form of word `number`, which stands in an alias: a word of any class but excluded.
    void makeForm(WordForm& form, std::int32_t number);
    // A copy of `text` then `more` that stays where it is as long as the rules.
    const char* kept(std::string_view text, std::string_view more);

    const WordList* words_ = nullptr;
    NameChoices choices_;
    TextMatcher matcher_;
    // The most characters the two words of an alias may take together, the delimiter's taken
    // off (-1: not even the delimiter fits); every pair of words fits it without --max-length.
    std::int64_t characterBudget_ = 0;
    struct Free {
        void operator()(void* table) const noexcept;
    };
    // By word number, zeroed pages that come from the system as they are touched, so that a run
    // that meets few words of a large list costs those: each word's class plus 1 (0 until it is
    // met), and the form of each word that has stood in an alias.
    std::unique_ptr<std::uint8_t[], Free> classes_;
    std::unique_ptr<WordForm[], Free> forms_;
    // The texts, in blocks that never move.
    std::vector<std::unique_ptr<char[]>> texts_;
    std::size_t textRoom_ = 0;
    char* textEnd_ = nullptr;
    // What making a form takes, kept from one word to the next.
    std::string matching_;
};

}  // namespace keldo
