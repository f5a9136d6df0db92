#include "naming/name_rules.h"

#include <algorithm>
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

const char* NameRules::kept(std::string_view text) {
    constexpr std::size_t blockSize = 64 * 1024;
    if (text.size() > textRoom_) {
        const std::size_t size = std::max(blockSize, text.size());
        texts_.push_back(std::make_unique<char[]>(size));
        textEnd_ = texts_.back().get();
        textRoom_ = size;
    }
    char* const start = textEnd_;
    std::copy(text.begin(), text.end(), start);
    textEnd_ += text.size();
    textRoom_ -= text.size();
    return start;
}

std::uint32_t NameRules::formOf(std::int32_t number, std::string_view word) {
    std::uint32_t& place = formIndex_[static_cast<std::size_t>(number)];
    if (place != 0) return place - 1;
    const TextEncoding encoding = words_->textEncoding();
    const BlockList& blocks = choices_.blocks;
    WordForm form;

    if (!blocks.words.empty() || !blocks.pairWords.empty()) {
        std::string matching;
        appendMatchingForm(matching, word, encoding, false);
        form.blocked = blocks.words.count(matching) != 0;
        if (const auto pairWord = blocks.pairWords.find(matching); pairWord != blocks.pairWords.end()) {
            form.pairWord = pairWord->second;
        }
    }
    if (!matcher_.empty()) {
        std::string matching;
        appendMatchingForm(matching, word, encoding, true);
        form.matching = kept(matching);
        form.matchingLength = static_cast<std::uint32_t>(matching.size());
        form.matchEnd = matcher_.run(TextMatcher::start, matching);
        if (form.matchEnd == TextMatcher::found) form.blocked = true;
    }

    std::string own;
    std::string_view shown = word;
    if (choices_.ascii) {
        std::optional<std::string> ascii = asciiForm(word, encoding);
        if (!ascii) {
            form.noAscii = true;
        } else if (*ascii != word) {
            own = std::move(*ascii);
            shown = own;
        }
    }
    if (choices_.letterCase != LetterCase::asis) {
        std::string cased = withCase(shown, encoding, choices_.letterCase);
        if (cased != shown) {
            own = std::move(cased);
            shown = own;
        }
    }
    form.shown = shown.data() == own.data() ? kept(own) : shown.data();
    form.shownLength = static_cast<std::uint32_t>(shown.size());
    form.characters = static_cast<std::uint32_t>(characterCount(shown, encoding));
    forms_.push_back(form);
    place = static_cast<std::uint32_t>(forms_.size());
    return place - 1;
}

std::optional<AliasWords> NameRules::written(const NumberedAliasWords& composed) {
    // Both made before either is looked at: making one may move the other.
    const std::uint32_t leadPlace = formOf(composed.lead, composed.words.lead);
    const WordForm& tail = forms_[formOf(composed.tail, composed.words.tail)];
    const WordForm& lead = forms_[leadPlace];
    if (lead.blocked || tail.blocked) return std::nullopt;
    if (lead.pairWord >= 0 && tail.pairWord >= 0 &&
        choices_.blocks.pairs.count(static_cast<std::uint64_t>(lead.pairWord) << 32 |
                                    static_cast<std::uint64_t>(tail.pairWord)) != 0) {
        return std::nullopt;
    }
    // A text that runs from the lead word into the tail word.
    // A text that runs from the lead word into the tail word ends in the tail's first bytes; one
    // inside the tail word alone has blocked it already.
    if (!matcher_.empty() && lead.matchEnd != TextMatcher::start) {
        const std::size_t across = std::min<std::size_t>(tail.matchingLength, matcher_.longest() - 1);
        if (matcher_.run(lead.matchEnd, std::string_view(tail.matching, across)) == TextMatcher::found) return std::nullopt;
    }
    if (lead.noAscii || tail.noAscii) return std::nullopt;
    if (choices_.maxLength != 0 && lead.characters + delimiterCharacters_ + tail.characters > choices_.maxLength) {
        return std::nullopt;
    }
    return AliasWords{std::string_view(lead.shown, lead.shownLength), std::string_view(tail.shown, tail.shownLength)};
}

}  // namespace keldo
