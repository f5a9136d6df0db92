#include "naming/name_rules.h"

#include <cstdlib>
#include <new>
#include <utility>

namespace keldo {

void NameRules::Free::operator()(std::uint32_t* index) const noexcept { std::free(index); }

NameRules::NameRules(const WordList& words, NameChoices choices)
    : words_(&words), choices_(std::move(choices)), matcher_(choices_.blocks.texts) {
    delimiterCharacters_ = characterCount(choices_.delimiter, words.textEncoding());
    // Zeroed pages come from the system as they are touched: a large list costs the words met.
    void* index = std::calloc(static_cast<std::size_t>(words.count()) + 1, sizeof(std::uint32_t));
    if (index == nullptr) throw std::bad_alloc();
    formIndex_.reset(static_cast<std::uint32_t*>(index));
}

const NameRules::WordForm& NameRules::formOf(std::int32_t number, std::string_view word) {
    std::uint32_t& place = formIndex_[static_cast<std::size_t>(number)];
    if (place != 0) return *forms_[place - 1];
    const TextEncoding encoding = words_->textEncoding();
    const BlockList& blocks = choices_.blocks;
    WordForm& form = *forms_.emplace_back(std::make_unique<WordForm>());
    place = static_cast<std::uint32_t>(forms_.size());

    if (!blocks.words.empty() || !blocks.pairWords.empty()) {
        std::string matching;
        appendMatchingForm(matching, word, encoding, false);
        form.blocked = blocks.words.count(matching) != 0;
        if (const auto pairWord = blocks.pairWords.find(matching); pairWord != blocks.pairWords.end()) {
            form.pairWord = pairWord->second;
        }
    }
    if (!matcher_.empty()) {
        appendMatchingForm(form.matching, word, encoding, true);
        form.matchEnd = matcher_.run(TextMatcher::start, form.matching);
        if (form.matchEnd == TextMatcher::found) form.blocked = true;
    }

    std::string_view shown = word;
    if (choices_.ascii) {
        std::optional<std::string> ascii = asciiForm(word, encoding);
        if (!ascii) {
            form.noAscii = true;
        } else if (*ascii != word) {
            form.own = std::move(*ascii);
            shown = form.own;
        }
    }
    if (choices_.letterCase != LetterCase::asis) {
        std::string cased = withCase(shown, encoding, choices_.letterCase);
        if (cased != shown) {
            form.own = std::move(cased);
            shown = form.own;
        }
    }
    form.shown = shown;
    form.characters = characterCount(shown, encoding);
    return form;
}

std::optional<AliasWords> NameRules::written(const NumberedAliasWords& composed) {
    const WordForm& lead = formOf(composed.lead, composed.words.lead);
    const WordForm& tail = formOf(composed.tail, composed.words.tail);
    if (lead.blocked || tail.blocked) return std::nullopt;
    if (lead.pairWord >= 0 && tail.pairWord >= 0 &&
        choices_.blocks.pairs.count(static_cast<std::uint64_t>(lead.pairWord) << 32 |
                                    static_cast<std::uint64_t>(tail.pairWord)) != 0) {
        return std::nullopt;
    }
    // A text that runs from the lead word into the tail word.
    if (!matcher_.empty() && matcher_.run(lead.matchEnd, tail.matching) == TextMatcher::found) return std::nullopt;
    if (lead.noAscii || tail.noAscii) return std::nullopt;
    if (choices_.maxLength != 0 && lead.characters + delimiterCharacters_ + tail.characters > choices_.maxLength) {
        return std::nullopt;
    }
    return AliasWords{lead.shown, tail.shown};
}

}  // namespace keldo
