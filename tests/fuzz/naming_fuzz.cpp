// The block file reader and the naming rules fed any bytes: a block file either reads or is
// refused with a line that names its file and line; on any list, the check that some alias passes
// ends, and every alias given then passes each rule, checked here the plain way (each text looked
// for in the matching forms, the written words' case, bytes and length), and is the next alias of
// the plain sequence that the rules worked out the plain way let pass, written as they write it.
//
// Input: one byte of options (bits 0-1 the case, bit 2 --ascii, bits 3-7 the longest alias, 0 for
// none), the block file, two NUL bytes, then the list's words separated by NUL bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/run_error.h"
#include "generator/alias.h"
#include "naming/block_list.h"
#include "naming/name_rules.h"
#include "naming/word_text.h"
#include "naming/written_aliases.h"
#include "support/plain_naming.h"
#include "wordlist/word_list.h"

namespace keldo {
namespace {

void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

std::string matchingOf(std::string_view word, TextEncoding encoding, bool dropBlanks) {
    std::string form;
    appendMatchingForm(form, word, encoding, dropBlanks);
    return form;
}

// The word of the list without its marker, as the composition gives it.
std::string_view composedWord(const WordList& list, std::int32_t number) {
    std::string_view word = list.word(number);
    const WordClass wordClass = list.wordClass(number);
    if (wordClass == WordClass::lead || wordClass == WordClass::tail) word.remove_suffix(1);
    return word;
}

void checkAlias(const WordList& list, const NameChoices& choices, const NumberedAliasWords& alias) {
    const TextEncoding encoding = list.textEncoding();
    const std::string_view lead = composedWord(list, alias.lead);
    const std::string_view tail = composedWord(list, alias.tail);
    const std::string leadForm = matchingOf(lead, encoding, false);
    const std::string tailForm = matchingOf(tail, encoding, false);
    require(choices.blocks.words.count(leadForm) == 0 && choices.blocks.words.count(tailForm) == 0, "a blocked word");
    const auto leadPair = choices.blocks.pairWords.find(leadForm);
    const auto tailPair = choices.blocks.pairWords.find(tailForm);
    if (leadPair != choices.blocks.pairWords.end() && tailPair != choices.blocks.pairWords.end()) {
        require(choices.blocks.pairs.count(std::uint64_t{leadPair->second} << 32 | tailPair->second) == 0, "a blocked pair");
    }
    const std::string joined = matchingOf(lead, encoding, true) + matchingOf(tail, encoding, true);
    for (const std::string& text : choices.blocks.texts) require(joined.find(text) == std::string::npos, "a blocked text");
    const std::string written = std::string(alias.words.lead) + choices.delimiter + std::string(alias.words.tail);
    if (choices.ascii) {
        for (const char c : written) require(static_cast<unsigned char>(c) < 0x80, "a byte beyond ASCII");
    }
    if (choices.letterCase != LetterCase::asis && choices.letterCase != LetterCase::title) {
        require(withCase(alias.words.lead, encoding, choices.letterCase) == alias.words.lead &&
                    withCase(alias.words.tail, encoding, choices.letterCase) == alias.words.tail,
                "a word not in its case");
    }
    if (choices.maxLength != 0) require(characterCount(written, encoding) <= choices.maxLength, "an alias too long");
}

}  // namespace
}  // namespace keldo

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace keldo;
    if (size < 1) return 0;
    const std::uint8_t options = data[0];
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t split = rest.find(std::string_view("\0\0", 2));
    const std::string_view blockBytes = rest.substr(0, split);
    NameChoices choices;
    try {
        addBlockRules(choices.blocks, blockBytes, "b.txt");
    } catch (const Refusal& refusal) {
        require(refusal.message.starts_with("b.txt:"), "a refusal that names no line");
        return 0;
    }
    for (const std::string& text : choices.blocks.texts) require(!text.empty(), "an empty text");
    choices.letterCase = static_cast<LetterCase>(options & 3);
    choices.ascii = (options & 4) != 0;
    choices.maxLength = options >> 3;
    if (split == std::string_view::npos) return 0;

    std::vector<std::string> words;
    std::string_view listBytes = rest.substr(split + 2);
    while (!listBytes.empty() && words.size() < 64) {
        const std::size_t end = listBytes.find('\0');
        words.emplace_back(listBytes.substr(0, std::min<std::size_t>(end, 64)));
        listBytes = end == std::string_view::npos ? std::string_view() : listBytes.substr(end + 1);
    }
    const WordList list = WordList::fromWords(words);
    if (!noPairReason(list.classCounts(), list.count()).empty()) return 0;
    NameRules rules(list, choices);
    try {
        requireSomeAliasPasses(list, rules, "KELDO.DAT", "the options");
    } catch (const RunError& failure) {
        require(failure.number == error::noAliasCanBeFormed, "another run error");
        return 0;
    }
    RandomSource random;
    RandomSource plain;
    for (int i = 0; i < 32; ++i) {
        const NumberedAliasWords alias = composeWrittenAlias(list, random, rules);
        checkAlias(list, choices, alias);
        // The attempts of one orbit hold any alias that passes.
        for (std::uint32_t composed = 0;; ++composed) {
            require(composed < RandomSource::period / 2, "an alias that the plain way never lets pass");
            const NumberedAliasWords next = composeNumberedAliasWords(list, plain);
            const auto want = writtenPlainly(choices, list.textEncoding(), next.words.lead, next.words.tail);
            if (!want) continue;
            require(next.lead == alias.lead && next.tail == alias.tail, "an alias out of the plain sequence's turn");
            require(want->first == alias.words.lead && want->second == alias.words.tail, "an alias written otherwise");
            break;
        }
        require(plain.state() == random.state(), "the generator left elsewhere");
    }
    return 0;
}
