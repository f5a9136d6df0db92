#include "naming/written_aliases.h"

#include <cstdint>
#include <optional>
#include <string>

#include "base/run_error.h"
#include "generator/pair_rules.h"
#include "wordlist/word_class.h"

namespace keldo {

NumberedAliasWords composeWrittenAlias(const WordList& words, RandomSource& random, NameRules& rules) {
    // The attempts of composeNumberedAliasWords, one after another, each word's class read from
    // the rules' entry of it rather than from the list: one place read for a word serves the
    // markers and the rules, and an attempt costs no call.
    const std::int32_t count = words.count();
    RandomSource next = random;
    std::uint32_t failed = 0;
    for (;;) {
        auto [lead, tail] = next.drawWordNumbers(count);
        if (lead != tail) {
            WordClass leadClass = rules.wordClass(lead);
            WordClass tailClass = rules.wordClass(tail);
            if (!rejected(leadClass, tailClass)) {
                // The next attempt's words are known already: their forms are on their way while
                // this attempt's are looked at.
                RandomSource ahead = next;
                const auto [nextLead, nextTail] = ahead.drawWordNumbers(count);
                rules.prefetchForm(nextLead);
                rules.prefetchForm(nextTail);
                random = next;
                failed = 0;
                orderPair(lead, tail, leadClass, tailClass);
                if (rules.passes(lead, tail)) return {rules.writtenWords(lead, tail), lead, tail};
                continue;
            }
        }
        // A whole orbit of attempts that fail the markers: the generator's composition from where
        // they began fails them the same way, and raises its run error.
        if (++failed == RandomSource::period / 2) {
            const NumberedAliasWords composed = composeNumberedAliasWords(words, random);
            next = random;
            failed = 0;
            if (rules.passes(composed.lead, composed.tail)) {
                return {rules.writtenWords(composed.lead, composed.tail), composed.lead, composed.tail};
            }
        }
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
