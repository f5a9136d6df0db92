// The figures of a word list: worked out by hand on small lists, and against what runs of the
// generator really give.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "generator/alias.h"
#include "generator/list_figures.h"
#include "wordlist/word_class.h"
#include "wordlist/word_list.h"
#include "support/worked_list.h"

namespace keldo {
namespace {


std::string shown(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) text += "[" + word + "]";
    return text;
}

TEST(ListFigures, SmallListsWorkedOutByHand) {
    struct Case {
        std::vector<std::string> words;
        ClassCounts classes;
        std::uint64_t allowed;
        std::uint64_t reachable;
    };
    const Case cases[] = {
        // Plain Amber, Night, Iron, Velvet; lead Captain, Doctor; tail Silent, Wolf, Storm:
        // (4 + 2) firsts times (4 + 3) lasts, less the 4 plain words with themselves.
        {tenWords, {4, 1, 2, 3}, 38, 38},
        // One of each: (a, c.), (b*, a), (b*, c.).
        {{"a", "b*", "c.", "d@"}, {1, 1, 1, 1}, 3, 3},
        // Plain only: every ordered pair of two different words.
        {{"a", "b", "c"}, {3, 0, 0, 0}, 6, 6},
        // No plain word: leads with tails only.
        {{"x*", "y*", "p.", "q.", "r."}, {0, 0, 2, 3}, 6, 6},
        // A word listed twice counts twice: (a, a') and (a', a).
        {{"a", "a"}, {2, 0, 0, 0}, 2, 2},
        // No usable pair.
        {{"x*", "y*", "z@"}, {0, 1, 2, 0}, 0, 0},
        {{"solo"}, {1, 0, 0, 0}, 0, 0},
        {{}, {0, 0, 0, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(shown(c.words));
        const WordList words = WordList::fromWords(c.words);
        const ClassCounts classes = words.classCounts();
        EXPECT_EQ(classes.plain, c.classes.plain);
        EXPECT_EQ(classes.excluded, c.classes.excluded);
        EXPECT_EQ(classes.lead, c.classes.lead);
        EXPECT_EQ(classes.tail, c.classes.tail);
        EXPECT_EQ(allowedPairs(classes), c.allowed);
        EXPECT_EQ(reachablePairs(words), c.reachable);
    }
}

// A run from a seeded state, continued for 2^23 compositions: at least 2^23 attempts, which is
// every attempt a run can make. Word i of the list reads "w" and i (a marker after it), so that
// an alias's texts name its word numbers.
std::uint64_t pairsOfALongRun(const std::vector<std::string>& list) {
    const WordList words = WordList::fromWords(list);
    const auto numberOf = [](const std::string& text) { return std::stoull(text.substr(1)); };
    const std::uint64_t n = list.size();
    std::vector<bool> seen(n * n);
    std::uint64_t pairs = 0;
    RandomSource random;
    seedFromClock(random, TimeOfDay{12, 34, 56, 0});
    for (std::uint32_t call = 0; call < RandomSource::period / 2; ++call) {
        const Alias alias = composeAlias(words, random);
        const std::uint64_t bit = numberOf(alias.lead) * n + numberOf(alias.tail);
        if (!seen[bit]) ++pairs;
        seen[bit] = true;
    }
    return pairs;
}

TEST(ListFigures, ReachablePairsAreWhatALongRunGives) {
    // 3 000 words allow about 8.9 million pairs, more than the 2^23 attempts of a run can give:
    // only the exact count of the attempts from even states agrees with the run.
    std::vector<std::string> many;
    for (int i = 0; i < 3000; ++i) many.push_back("w" + std::to_string(i) + (i % 10 == 1 ? "*" : i % 10 == 2 ? "." : ""));
    const WordList words = WordList::fromWords(many);
    const std::uint64_t reachable = reachablePairs(words);
    EXPECT_LT(reachable, allowedPairs(words.classCounts()));
    EXPECT_EQ(reachable, pairsOfALongRun(many));
}

TEST(ListFigures, ReachablePairsOfAListTooBigForATableOfBitsAreWhatALongRunGives) {
    // 24 000 words, one in three excluded: a bit for each pair of word numbers would take more
    // room than the pairs themselves, which are counted another way.
    std::vector<std::string> many;
    for (int i = 0; i < 24000; ++i) many.push_back("w" + std::to_string(i) + (i % 3 == 1 ? "@" : i % 6 == 0 ? "*" : ""));
    const WordList words = WordList::fromWords(many);
    EXPECT_EQ(reachablePairs(words), pairsOfALongRun(many));
}

TEST(ListFigures, FirstPagesAreCountedOverEverySecondOfTheDay) {
    const auto pagesByHand = [](const std::vector<std::string>& list) {
        const WordList words = WordList::fromWords(list);
        std::set<std::vector<std::string>> pages;
        for (int second = 0; second < 86400; ++second) {
            RandomSource random;
            seedFromClock(random, TimeOfDay{second / 3600, second / 60 % 60, second % 60, 0});
            std::vector<std::string> page;
            for (int slot = 0; slot < 16; ++slot) page.push_back(composeAlias(words, random).text());
            pages.insert(page);
        }
        return pages.size();
    };
    EXPECT_EQ(firstPagesInADay(WordList::fromWords(tenWords)), pagesByHand(tenWords));
    // One alias only: every second shows the same page.
    EXPECT_EQ(firstPagesInADay(WordList::fromWords({"Lead*", "Tail."})), 1u);
    // Pages are told apart by what they show: two pairs, both read "Lead Tail".
    const WordList twice = WordList::fromWords({"Lead*", "Tail.", "Tail."});
    EXPECT_EQ(reachablePairs(twice), 2u);
    EXPECT_EQ(firstPagesInADay(twice), 1u);
}

}  // namespace
}  // namespace keldo
