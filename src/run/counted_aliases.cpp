#include "run/counted_aliases.h"

#include <algorithm>
#include <utility>

#include "base/run_error.h"
#include "generator/key_seed.h"
#include "generator/list_figures.h"
#include "naming/name_figures.h"
#include "run/name_options.h"

namespace keldo {

CountedAliases::CountedAliases(const WordList& words, const Options& options, std::string listShownAs)
    : words_(words), listShownAs_(std::move(listShownAs)), delimiter_(options.delimiter), asked_(options.count) {
    requirePairableWords(words_, listShownAs_);
    rules_ = checkedNamingRules(options, words_, delimiter_, listShownAs_);
    if (options.key) {
        seedFromKey(random_, *options.key);
    } else {
        seedFromClock(random_, options.at.value_or(readTimeOfDay()));
    }
    if (!options.unique) return;
    // Room is made for the aliases asked for, or as many as the words' markers allow and the
    // generator's states can give, when that is fewer.
    different_.emplace();
    const std::uint64_t most = std::min<std::uint64_t>(allowedPairs(words_.classCounts()), RandomSource::period / 2);
    different_->given.reserve(static_cast<std::size_t>(std::min(asked_, most)));
}

bool CountedAliases::takeDifferent(AliasWords alias, std::uint32_t state) {
    DifferentAliases& different = *different_;
    // Each alias ends where the attempt that passed left the generator, and the attempts run
    // through one cycle of states: once the state after the first alias comes round again, the
    // aliases only repeat.
    if (different.cycleStart == state) different.cycleDone = true;
    if (!different.cycleStart) different.cycleStart = state;
    std::string line;
    line.reserve(alias.lead.size() + delimiter_.size() + alias.tail.size());
    line += alias.lead;
    line += delimiter_;
    line += alias.tail;
    if (different.given.insert(std::move(line)).second) return true;
    // The first repeat: from now on it is worth knowing how many pairs the generator can give at
    // all, a figure that takes a while on a large list.
    if (!different.reachable) {
        different.reachable = rules_.none() ? reachablePairs(words_) : cycleFigures(words_, rules_).reachablePairs;
    }
    return false;
}

bool CountedAliases::allGiven() const {
    return different_->cycleDone || (different_->reachable && different_->given.size() >= *different_->reachable);
}

void CountedAliases::raiseAllGiven() const {
    const std::uint64_t count = different_->given.size();
    // Fewer different aliases than pairs: some are alike, from words that are.
    const bool alike = different_->reachable && count < *different_->reachable;
    fatalError(error::noAliasCanBeFormed, listShownAs_ + ": the list gives only " + std::to_string(count) +
                                              (count == 1 ? " different alias" : " different aliases") +
                                              (alike ? rules_.none() ? " (some of its words are alike)" : " (some are alike as written)" : "") +
                                              ", fewer than the " + std::to_string(asked_) + " asked for; ask for at most " +
                                              std::to_string(count));
}

}  // namespace keldo
