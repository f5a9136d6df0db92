#include "naming/name_figures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "generator/alias.h"
#include "generator/cycle_walks.h"
#include "generator/random_source.h"
#include "naming/written_aliases.h"

namespace keldo {

namespace {

// The few logarithms and the square root the figures need, written here: the maths library would
// be loaded and bound by every start of the program, for --stats alone.

// ln((1 + z) / (1 - z)) = 2 (z + z^3/3 + z^5/5 + ...), for |z| <= 1/3 exact to the last bit well
// within 40 terms.
double lnRatio(double z) {
    const double z2 = z * z;
    double term = z;
    double sum = 0;
    for (int k = 1; k < 80 && term != 0; k += 2) {
        sum += term / k;
        term *= z2;
    }
    return 2 * sum;
}

// The natural logarithm of x > 0: x = m 2^e with m in [sqrt(1/2), sqrt(2)), then ln m by lnRatio.
double naturalLog(double x) {
    int exponent = 0;
    while (x >= 1.4142135623730951) {
        x /= 2;
        ++exponent;
    }
    while (x < 0.7071067811865476) {
        x *= 2;
        --exponent;
    }
    constexpr double ln2 = 0.6931471805599453;
    return exponent * ln2 + lnRatio((x - 1) / (x + 1));
}

double logBase2(double x) { return naturalLog(x) / 0.6931471805599453; }

// ln(1 - c) for 0 < c < 1, exact for small c as well: (1 - c) = (1 + z) / (1 - z) with
// z = -c / (2 - c).
double lnOneLess(double c) { return c <= 0.5 ? lnRatio(-c / (2 - c)) : naturalLog(1 - c); }

// The square root of x >= 0 by Newton's steps from a start within a factor of two.
double squareRoot(double x) {
    if (x <= 0) return 0;
    double root = 1;
    for (double y = x; y >= 4; y /= 4) root *= 2;
    for (double y = x; y < 1; y *= 4) root /= 2;
    for (int step = 0; step < 8; ++step) root = (root + x / root) / 2;
    return root;
}

// Sorts `items` by the 64-bit key `keyOf` gives, 16 bits a pass from the lowest, in the order
// they came among equal keys; a pass where every key has the same digit is left out. The cycle's
// millions of pairs and texts sort so in a few passes over them, where a comparison sort took most
// of --stats' time.
template <typename Item, typename Key>
void radixSort(std::vector<Item>& items, Key keyOf) {
    std::vector<Item> sorted(items.size());
    for (int shift = 0; shift < 64; shift += 16) {
        std::vector<std::size_t> starts(65537);
        for (const Item& item : items) ++starts[((keyOf(item) >> shift) & 0xFFFF) + 1];
        if (std::any_of(starts.begin(), starts.end(), [&](std::size_t n) { return n == items.size(); })) continue;
        for (std::size_t digit = 1; digit < starts.size(); ++digit) starts[digit] += starts[digit - 1];
        for (const Item& item : items) sorted[starts[(keyOf(item) >> shift) & 0xFFFF]++] = item;
        items.swap(sorted);
    }
}

// The alias as written, or empty: the composed one when there are no rules.
std::optional<AliasWords> writtenOf(const NumberedAliasWords& composed, NameRules& rules) {
    if (rules.none()) return composed.words;
    return rules.written(composed);
}

}  // namespace

CycleFigures cycleFigures(const WordList& words, NameRules& rules) {
    CycleFigures figures;
    const std::int32_t n = words.count();
    if (n < 2) return figures;
    const auto side = static_cast<std::uint64_t>(n);
    // The texts are told apart by a 64-bit hash: among the at most 2^23 texts of a cycle, two
    // different ones share one with a chance of about 2^-18.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> texts;
    std::string text;
    // Each pair of word numbers (lead - 1) * n + (tail - 1) that `count` attempts give: the rules
    // and the text look at each pair once, not at each attempt.
    const auto takePair = [&](std::uint64_t pair, std::uint32_t count) {
        const auto r1 = static_cast<std::int32_t>(pair / side + 1);
        const auto r2 = static_cast<std::int32_t>(pair % side + 1);
        AliasWords composed{words.word(r1), words.word(r2)};
        if (words.wordClass(r1) == WordClass::lead) composed.lead.remove_suffix(1);
        if (words.wordClass(r2) == WordClass::tail) composed.tail.remove_suffix(1);
        const std::optional<AliasWords> written = writtenOf(NumberedAliasWords{composed, r1, r2}, rules);
        if (!written) return;
        ++figures.reachablePairs;
        figures.passingAttempts += count;
        text.assign(written->lead);
        text += ' ';
        text += written->tail;
        texts.emplace_back(std::hash<std::string>{}(text), count);
    };
    // A count for each pair while that takes less room than the attempts' pairs; beyond, the pairs
    // are sorted and counted in runs.
    constexpr std::uint64_t attempts = RandomSource::period / 2;
    if (side * side * sizeof(std::uint32_t) <= attempts * sizeof(std::uint64_t)) {
        std::vector<std::uint32_t> counts(side * side);
        forEachCyclePair(words, [&](std::uint64_t pair) { ++counts[pair]; });
        for (std::uint64_t pair = 0; pair < counts.size(); ++pair) {
            if (counts[pair] != 0) takePair(pair, counts[pair]);
        }
    } else {
        std::vector<std::uint64_t> pairs;
        pairs.reserve(attempts);
        forEachCyclePair(words, [&](std::uint64_t pair) { pairs.push_back(pair); });
        radixSort(pairs, [](std::uint64_t pair) { return pair; });
        texts.reserve(pairs.size());
        for (std::size_t at = 0; at < pairs.size();) {
            std::size_t end = at + 1;
            while (end < pairs.size() && pairs[end] == pairs[at]) ++end;
            takePair(pairs[at], static_cast<std::uint32_t>(end - at));
            at = end;
        }
    }
    if (texts.empty()) return figures;
    radixSort(texts, [](const std::pair<std::uint64_t, std::uint32_t>& text) { return text.first; });
    const auto total = static_cast<double>(figures.passingAttempts);
    double sumCLogC = 0;
    double sumSquares = 0;
    for (std::size_t at = 0; at < texts.size();) {
        std::uint64_t sameText = 0;
        std::size_t end = at;
        for (; end < texts.size() && texts[end].first == texts[at].first; ++end) sameText += texts[end].second;
        const auto count = static_cast<double>(sameText);
        sumCLogC += count * logBase2(count);
        sumSquares += count * count;
        at = end;
    }
    figures.entropyBits = std::max(0.0, logBase2(total) - sumCLogC / total);
    figures.collisionChance = sumSquares / (total * total);
    return figures;
}

std::uint64_t aliasesBeforeARepeat(double collisionChance, double chance) {
    if (collisionChance <= 0) return 0;
    // k (k - 1) <= 2 L / q, L = -ln(1 - chance).
    const double bound = 2 * -lnOneLess(chance) / collisionChance;
    const double k = std::floor((1 + squareRoot(1 + 4 * bound)) / 2);
    if (k >= 1.8e19) return UINT64_MAX;
    auto most = static_cast<std::uint64_t>(k);
    // The floating point may land one off either way: the largest k with k (k - 1) <= bound.
    while (most > 1 && static_cast<double>(most) * static_cast<double>(most - 1) > bound) --most;
    while (static_cast<double>(most + 1) * static_cast<double>(most) <= bound) ++most;
    return std::max<std::uint64_t>(most, 1);
}

std::uint64_t firstPagesInADay(const WordList& words, NameRules& rules) {
    return countFirstPagesInADay([&](RandomSource& random) { return composeWrittenAlias(words, random, rules).words; });
}

}  // namespace keldo
