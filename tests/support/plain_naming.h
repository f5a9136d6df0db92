// The naming rules worked out the plain way, for the tests that hold NameRules to them: each
// alias's matching forms looked up and searched whole, its written form made and counted whole.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "naming/name_rules.h"
#include "naming/word_text.h"

namespace keldo {

// The alias of the composed words `lead` and `tail` as `choices` write it on a list held in
// `encoding`, or empty when they rule it out.
inline std::optional<std::pair<std::string, std::string>> writtenPlainly(const NameChoices& choices,
                                                                         TextEncoding encoding, std::string_view lead,
                                                                         std::string_view tail) {
    const auto matching = [encoding](std::string_view word, bool dropBlanks) {
        std::string form;
        appendMatchingForm(form, word, encoding, dropBlanks);
        return form;
    };
    const BlockList& blocks = choices.blocks;
    const std::string leadForm = matching(lead, false);
    const std::string tailForm = matching(tail, false);
    if (blocks.words.count(leadForm) != 0 || blocks.words.count(tailForm) != 0) return std::nullopt;
    const auto leadPair = blocks.pairWords.find(leadForm);
    const auto tailPair = blocks.pairWords.find(tailForm);
    if (leadPair != blocks.pairWords.end() && tailPair != blocks.pairWords.end() &&
        blocks.pairs.count(std::uint64_t{leadPair->second} << 32 | tailPair->second) != 0) {
        return std::nullopt;
    }
    const std::string joined = matching(lead, true) + matching(tail, true);
    for (const std::string& text : blocks.texts) {
        if (joined.find(text) != std::string::npos) return std::nullopt;
    }
    std::string a(lead), b(tail);
    if (choices.ascii) {
        const std::optional<std::string> leadAscii = asciiForm(lead, encoding);
        const std::optional<std::string> tailAscii = asciiForm(tail, encoding);
        if (!leadAscii || !tailAscii) return std::nullopt;
        a = *leadAscii;
        b = *tailAscii;
    }
    a = withCase(a, encoding, choices.letterCase);
    b = withCase(b, encoding, choices.letterCase);
    if (choices.maxLength != 0 && characterCount(a + choices.delimiter + b, encoding) > choices.maxLength) return std::nullopt;
    return std::pair{a, b};
}

}  // namespace keldo
