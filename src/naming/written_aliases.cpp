#include "naming/written_aliases.h"

#include <cstdint>
#include <optional>
#include <string>

#include "base/run_error.h"

namespace keldo {

NumberedAliasWords composeWrittenAlias(const WordList& words, RandomSource& random, NameRules& rules) {
    for (;;) {
        const NumberedAliasWords composed = composeNumberedAliasWords(words, random);
        if (rules.passes(composed)) return {rules.writtenWords(composed.lead, composed.tail), composed.lead, composed.tail};
    }
}

void requireSomeAliasPasses(const WordList& words, NameRules& rules, std::string_view listName,
                            std::string_view optionsGiven) {
    RandomSource random;
    random.setState(0);
    // From state 0 the attempts run through every even state once in 2^23 attempts.
    for (std::uint32_t attempt = 0; attempt < RandomSource::period / 2; ++attempt) {
        const std::optional<NumberedAliasWords> alias = attemptAlias(words, random);
        if (alias && rules.written(*alias)) return;
    }
    fatalError(error::noAliasCanBeFormed, std::string(listName) + ": no alias can be formed with " + std::string(optionsGiven) +
                                              ": they rule out every alias the generator can give; drop one, or use another list");
}

}  // namespace keldo
