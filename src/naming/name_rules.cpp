#include "naming/name_rules.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>

namespace keldo {

namespace {

// A table of `count` zeroed entries of `T`.
template <typename T>
T* zeroedTable(std::size_t count) {
    void* table = std::calloc(count, sizeof(T));
    if (table == nullptr) throw std::bad_alloc();
    return static_cast<T*>(table);
}

}  // namespace

void NameRules::Free::operator()(void* table) const noexcept { std::free(table); }

NameRules::NameRules(const WordList& words, NameChoices choices)
    : words_(&words), choices_(std::move(choices)), matcher_(choices_.blocks.texts) {
    const auto delimiterCharacters = static_cast<std::int64_t>(characterCount(choices_.delimiter, words.textEncoding()));
    // Beyond any two words' characters, and below a word that rules out its aliases.
    constexpr std::int64_t unlimited = ruledOut - 1;
    const std::uint64_t most = choices_.maxLength;
    if (most == 0 || most >= static_cast<std::uint64_t>(unlimited)) {
        characterBudget_ = unlimited;
    } else {
        characterBudget_ = std::max<std::int64_t>(static_cast<std::int64_t>(most) - delimiterCharacters, -1);
    }
    const std::size_t entries = static_cast<std::size_t>(words.count()) + 1;
    classes_.reset(zeroedTable<std::uint8_t>(entries));
    forms_.reset(zeroedTable<WordForm>(entries));
}

const char* NameRules::kept(std::string_view text, std::string_view more) {
    constexpr std::size_t blockSize = 64 * 1024;
    const std::size_t size = text.size() + more.size();
    if (size > textRoom_ || textEnd_ == nullptr) {
        const std::size_t room = std::max(blockSize, size);
        texts_.push_back(std::make_unique<char[]>(room));
        textEnd_ = texts_.back().get();
        textRoom_ = room;
    }
    char* const start = textEnd_;
    std::copy(more.begin(), more.end(), std::copy(text.begin(), text.end(), start));
    textEnd_ += size;
    textRoom_ -= size;
    return start;
}

void NameRules::makeForm(WordForm& form, std::int32_t number) {
    // The word as the composition gives it: a lead word stands first and a tail word last, each
    // without its marker.
    std::string_view word = words_->word(number);
    const WordClass marked = wordClass(number);
    if (marked == WordClass::lead || marked == WordClass::tail) word.remove_suffix(1);
    const TextEncoding encoding = words_->textEncoding();
    const BlockList& blocks = choices_.blocks;
    // Any rule that rules the word out rules out every alias it stands in, whatever else it is.
    const auto ruleOut = [&form] {
        form.text = "";
        form.characters = ruledOut;
    };

    if (!blocks.words.empty() || !blocks.pairWords.empty()) {
        matching_.clear();
        appendMatchingForm(matching_, word, encoding, false);
        if (blocks.words.count(matching_) != 0) return ruleOut();
        if (const auto pairWord = blocks.pairWords.find(matching_); pairWord != blocks.pairWords.end()) {
            form.pairWord = pairWord->second + 1;
        }
    }
    std::string_view opening;
    if (!matcher_.empty()) {
        matching_.clear();
        appendMatchingForm(matching_, word, encoding, true);
        form.matchEnd = matcher_.run(TextMatcher::start, matching_);
        if (form.matchEnd == TextMatcher::found) return ruleOut();
        // A text that runs on into this word as a tail ends within its first bytes.
        opening = std::string_view(matching_).substr(0, matcher_.longest() - 1);
    }

    std::string own;
    std::string_view shown = word;
    if (choices_.ascii) {
        std::optional<std::string> ascii = asciiForm(word, encoding);
        if (!ascii) return ruleOut();
        if (*ascii != word) {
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
    // The word itself is viewed where the list holds it, unless a long opening must follow it.
    const bool shortOpening = opening.size() <= sizeof form.shortOpening;
    if (shortOpening) std::copy(opening.begin(), opening.end(), form.shortOpening);
    const char* const text = shown.data() == word.data() && shortOpening ? word.data() : kept(shown, shortOpening ? "" : opening);
    // An empty word of a list of empty words may have no place at all.
    form.text = text != nullptr ? text : "";
    form.shownLength = static_cast<std::uint32_t>(shown.size());
    form.openingLength = static_cast<std::uint32_t>(opening.size());
    form.characters = static_cast<std::uint32_t>(characterCount(shown, encoding));
}

}  // namespace keldo
