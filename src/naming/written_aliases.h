// The aliases of a run under its naming rules: each composed alias the rules let pass, in the
// generator's order, as the rules write it; the rest skipped as if never composed.
#pragma once

#include <string_view>

#include "generator/alias.h"
#include "generator/random_source.h"
#include "naming/name_rules.h"
#include "wordlist/word_list.h"

namespace keldo {

// The next alias that passes `rules`, as written (its numbers those of its words in the list).
// Only for rules that let some alias of the generator's pass (requireSomeAliasPasses): the
// attempts walk one orbit, so one that passes comes within 2^23 of them.
NumberedAliasWords composeWrittenAlias(const WordList& words, RandomSource& random, NameRules& rules);

// Raises error::noAliasCanBeFormed, its detail naming the list as `listName` and the options as
// `optionsGiven`, when `rules` rule out every alias the generator can give: the attempts from
// every even state, tried in the generator's order from one of them, until one passes.
void requireSomeAliasPasses(const WordList& words, NameRules& rules, std::string_view listName,
                            std::string_view optionsGiven);

}  // namespace keldo
