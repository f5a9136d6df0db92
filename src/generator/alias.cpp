#include "generator/alias.h"

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "base/run_error.h"

namespace keldo {
namespace {

// What a word's last byte makes of it; an empty word is plain.
enum class WordClass : std::uint8_t { plain, excluded, lead, tail };

WordClass classOf(std::string_view word) {
    if (word.empty()) return WordClass::plain;
    switch (word.back()) {
    case '@': return WordClass::excluded;
    case '*': return WordClass::lead;
    case '.': return WordClass::tail;
    default: return WordClass::plain;
    }
}

// The four rejection tests; r1 == r2 is the first and is tested before the words are looked at.
bool rejected(WordClass first, WordClass second) {
    return first == WordClass::excluded || second == WordClass::excluded ||
           (first == WordClass::lead && second == WordClass::lead) ||
           (first == WordClass::tail && second == WordClass::tail);
}

// Every attempt takes two steps, so the attempts of a run start on the states of one orbit of
// the double step x -> f(f(x)). The step has a single cycle through all 2^24 states, so the double
// step splits it into two orbits of 2^23 states each: the even and the odd states, since the step
// flips bit 0. Each call ends on an attempt boundary, so the next call goes on along the same
// orbit. Hence 2^23 rejected attempts in a row have tried every attempt the rest of the run could
// ever make (the next one would repeat the first), while a pair that passes from any state of
// the orbit is reached within 2^23 attempts from wherever a call starts: a count local to one
// call stops exactly the runs that could never fill a page, and no other.
constexpr std::uint32_t attemptsPerOrbit = RandomSource::period / 2;

}  // namespace

std::string Alias::text() const {
    // The lengths are checked before the text is built: a text holds at most 32 767 bytes.
    if (lead.size() + tail.size() > 32766) fatalError(error::illegalFunctionCall);
    std::string text;
    text.reserve(lead.size() + 1 + tail.size());
    text += lead;
    text += ' ';
    text += tail;
    return text;
}

Alias composeAlias(const WordList& words, RandomSource& random) {
    const std::int16_t n = words.count();
    // Most calls pass within an attempt or two. A call that keeps failing is on a list with few
    // usable pairs and may run through a whole cycle, so after a short while it looks the classes
    // up in a table of its own instead of in the words.
    constexpr std::uint32_t attemptsBeforeTable = 32;
    std::vector<WordClass> classes;
    RandomSource local = random;
    for (std::uint32_t attempt = 0; attempt < attemptsPerOrbit; ++attempt) {
        if (attempt == attemptsBeforeTable) {
            classes.resize(static_cast<std::size_t>(n) + 1);
            for (int i = 1; i <= n; ++i) classes[i] = classOf(words.word(i));
        }
        auto [r1, r2] = local.drawWordNumbers(n);
        if (r1 == r2) continue;
        WordClass c1 = classes.empty() ? classOf(words.word(r1)) : classes[r1];
        WordClass c2 = classes.empty() ? classOf(words.word(r2)) : classes[r2];
        if (rejected(c1, c2)) continue;

        random = local;
        if (c1 == WordClass::tail) {
            std::swap(r1, r2);
            std::swap(c1, c2);
        }
        if (c2 == WordClass::lead) {
            std::swap(r1, r2);
            std::swap(c1, c2);
        }
        Alias alias{std::string(words.word(r1)), std::string(words.word(r2))};
        if (c1 == WordClass::lead) alias.lead.pop_back();
        if (c2 == WordClass::tail) alias.tail.pop_back();
        return alias;
    }
    random = local;
    fatalError(error::noAliasCanBeFormed);
}

void requirePairableWords(const WordList& words) {
    int usable = 0;
    int lead = 0;
    int tail = 0;
    for (int i = 1; i <= words.count(); ++i) {
        switch (classOf(words.word(i))) {
        case WordClass::excluded: continue;
        case WordClass::lead: ++lead; break;
        case WordClass::tail: ++tail; break;
        case WordClass::plain: break;
        }
        ++usable;
    }
    // Any plain word pairs with any other usable word, and a lead word with a tail word; nothing
    // else passes. So these three are exactly the lists on which no attempt can ever pass.
    if (usable < 2 || lead == usable || tail == usable) fatalError(error::noAliasCanBeFormed);
}

}  // namespace keldo
