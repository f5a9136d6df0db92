// The aliases of --count one after another, as it prints them: the list's pairs checked, the
// generator seeded, each alias the pages could show, and under --unique each once. Shared by the
// count mode and the JavaScript module, which give the same aliases.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_set>

#include "generator/alias.h"
#include "generator/random_source.h"
#include "naming/name_rules.h"
#include "naming/written_aliases.h"
#include "run/options.h"
#include "wordlist/word_list.h"

namespace keldo {

// What --unique keeps of the aliases CountedAliases gives: each alias's line once, and what tells
// when the list has given every alias it can.
struct DifferentAliases {
    std::unordered_set<std::string> given;
    std::optional<std::uint64_t> reachable;
    std::optional<std::uint32_t> cycleStart;
    bool cycleDone = false;
};

class CountedAliases {
public:
    // Starts on `words` (which outlive it) as --count starts once its list is loaded: seeded from
    // --key or the clock, the naming options' rules made. Raises error::noAliasCanBeFormed when no
    // pair of the list can ever pass, or the rules rule out every one, naming the list as
    // `listShownAs`; refuses a block file that cannot be read or holds no rule.
    CountedAliases(const WordList& words, const Options& options, std::string listShownAs);

    // The next alias to print, as the naming options write it (delimiter() stands between its
    // words); empty under --unique once
    // every different alias the list gives is out: then raiseAllGiven() says why there are no
    // more. Raises error::illegalFunctionCall for two words too long to stand together, and
    // error::noAliasCanBeFormed when the generator never draws two usable words together.
    std::optional<AliasWords> next() { return nextOf(composeAliasWords); }
    // The same with the numbers of the alias's words, for a caller that tells aliases apart by
    // them.
    std::optional<NumberedAliasWords> nextNumbered() { return nextOf(composeNumberedAliasWords); }
    [[noreturn]] void raiseAllGiven() const;

    const std::string& delimiter() const { return delimiter_; }

private:
    static const AliasWords& wordsOf(const AliasWords& alias) { return alias; }
    static const AliasWords& wordsOf(const NumberedAliasWords& alias) { return alias.words; }

    template <typename Composed>
    std::optional<Composed> nextOf(Composed (*compose)(const WordList&, RandomSource&)) {
        for (;;) {
            if (different_ && allGiven()) return std::nullopt;
            const Composed alias = composeNaming(compose);
            const AliasWords& words = wordsOf(alias);
            // The texts the pages could not show are not given either.
            requireAliasFits(words.lead, words.tail);
            if (!different_ || takeDifferent(words, random_.state())) return alias;
        }
    }

    template <typename Composed>
    Composed composeNaming(Composed (*compose)(const WordList&, RandomSource&)) {
        try {
            return rules_.none() ? compose(words_, random_) : writtenAs<Composed>();
        } catch (RunError& failure) {
            nameTheList(failure, listShownAs_);
            throw;
        }
    }

    // The next alias that the naming rules let through, as they write it.
    template <typename Composed>
    Composed writtenAs() {
        const NumberedAliasWords alias = composeWrittenAlias(words_, random_, rules_);
        if constexpr (std::is_same_v<Composed, AliasWords>) {
            return alias.words;
        } else {
            return alias;
        }
    }

    // Takes the alias the generator just gave, which left it in `state`; false when it was given
    // before.
    bool takeDifferent(AliasWords alias, std::uint32_t state);
    bool allGiven() const;

    const WordList& words_;
    std::string listShownAs_;
    std::string delimiter_;
    std::uint64_t asked_;
    RandomSource random_;
    NameRules rules_;
    std::optional<DifferentAliases> different_;
};

}  // namespace keldo
