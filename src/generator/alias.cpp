#include "generator/alias.h"

#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>

#include "base/run_error.h"
#include "generator/pair_rules.h"
#include "wordlist/word_class.h"

namespace keldo {
namespace {

// Every attempt takes two steps, so the attempts of a run start on the states of one orbit of
// the double step x -> f(f(x)). The step has a single cycle through all 2^24 states, so the double
// step splits it into two orbits of 2^23 states each: the even and the odd states, since the step
// flips bit 0. Each call ends on an attempt boundary, so the next call goes on along the same
// orbit. Hence 2^23 rejected attempts in a row have tried every attempt the rest of the run could
// ever make (the next one would repeat the first), while a pair that passes from any state of
// the orbit is reached within 2^23 attempts from wherever a call starts: a count local to one
// call stops exactly the runs that could never fill a page, and no other.
constexpr std::uint32_t attemptsPerOrbit = RandomSource::period / 2;

constexpr std::string_view noAliasReached =
    "no alias can be formed: the generator never draws two of the usable words together";

// The attempts of composeAliasWords; the alias that passes is given as `Composed`: its words'
// views, or those and their numbers.
template <typename Composed>
[[gnu::always_inline]] inline Composed compose(const WordList& words, RandomSource& random) {
    const std::int32_t n = words.count();
    RandomSource local = random;
    for (std::uint32_t attempt = 0; attempt < attemptsPerOrbit; ++attempt) {
        auto [r1, r2] = local.drawWordNumbers(n);
        if (r1 == r2) continue;
        WordClass c1 = words.wordClass(r1);
        WordClass c2 = words.wordClass(r2);
        if (rejected(c1, c2)) continue;

        random = local;
        orderPair(r1, r2, c1, c2);
        AliasWords alias{words.word(r1), words.word(r2)};
        if (c1 == WordClass::lead) alias.lead.remove_suffix(1);
        if (c2 == WordClass::tail) alias.tail.remove_suffix(1);
        if constexpr (std::is_same_v<Composed, NumberedAliasWords>) {
            return {alias, r1, r2};
        } else {
            return alias;
        }
    }
    random = local;
    fatalError(error::noAliasCanBeFormed, std::string(noAliasReached));
}

}  // namespace

void raiseAliasTooLong() {
    fatalError(error::illegalFunctionCall, "two words of the list are too long to stand together: an alias of "
                                           "more than 32 767 bytes");
}

std::string Alias::text() const {
    // The lengths are checked before the text is built.
    requireAliasFits(lead, tail);
    std::string text;
    text.reserve(lead.size() + 1 + tail.size());
    text += lead;
    text += ' ';
    text += tail;
    return text;
}

AliasWords composeAliasWords(const WordList& words, RandomSource& random) { return compose<AliasWords>(words, random); }

NumberedAliasWords composeNumberedAliasWords(const WordList& words, RandomSource& random) {
    return compose<NumberedAliasWords>(words, random);
}

Alias composeAlias(const WordList& words, RandomSource& random) {
    const AliasWords alias = composeAliasWords(words, random);
    return {std::string(alias.lead), std::string(alias.tail)};
}

std::optional<NumberedAliasWords> attemptAlias(const WordList& words, RandomSource& random) {
    auto [r1, r2] = random.drawWordNumbers(words.count());
    if (r1 == r2) return std::nullopt;
    WordClass c1 = words.wordClass(r1);
    WordClass c2 = words.wordClass(r2);
    if (rejected(c1, c2)) return std::nullopt;
    orderPair(r1, r2, c1, c2);
    AliasWords alias{words.word(r1), words.word(r2)};
    if (c1 == WordClass::lead) alias.lead.remove_suffix(1);
    if (c2 == WordClass::tail) alias.tail.remove_suffix(1);
    return NumberedAliasWords{alias, r1, r2};
}

std::string noPairReason(const ClassCounts& counts, std::int64_t wordCount) {
    const std::int64_t usable = std::int64_t{counts.plain} + counts.lead + counts.tail;
    // Any plain word pairs with any other usable word, and a lead word with a tail word; nothing
    // else passes. So these three are exactly the lists on which no attempt can ever pass.
    if (usable < 2) {
        return "fewer than two words that do not end in '@' (" + std::to_string(usable) + " of " +
               std::to_string(wordCount) + ")";
    }
    if (counts.lead == usable) {
        return "only words ending in '*', which all stand first: it needs a plain word or one ending in '.'";
    }
    if (counts.tail == usable) {
        return "only words ending in '.', which all stand last: it needs a plain word or one ending in '*'";
    }
    return {};
}

void requirePairableWords(const WordList& words, std::string_view listName) {
    std::string lacks = noPairReason(words.classCounts(), words.count());
    if (lacks.empty()) return;
    if (words.joinedLines()) {
        lacks += "; its lines end in LF alone, which join into one word: --lf reads each such line as a word";
    }
    fatalError(error::noAliasCanBeFormed, std::string(listName) + ": no alias can be formed: the list has " + lacks);
}

void nameTheList(RunError& failure, std::string_view listName) {
    if (failure.number == error::noAliasCanBeFormed && failure.detail.rfind(noAliasReached, 0) == 0) {
        failure.detail = std::string(listName) + ": " + failure.detail;
    }
}

}  // namespace keldo
