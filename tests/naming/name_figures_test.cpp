// The figures of the generator's cycle against a direct count: the aliases a run gives one after
// another from a seed until the generator comes round again, each alias of the cycle once.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "generator/key_seed.h"
#include "generator/list_figures.h"
#include "naming/name_figures.h"
#include "naming/written_aliases.h"
#include "wordlist/word_list.h"

namespace keldo {
namespace {

struct Counted {
    std::map<std::string, std::uint64_t> texts;
    std::set<std::pair<std::int32_t, std::int32_t>> pairs;
    std::uint64_t total = 0;
};

// The aliases of one cycle, as a run gives them: each ends where its attempt left the
// generator, and once the state after the first comes round again they only repeat.
Counted countCycle(const WordList& list, NameRules& rules) {
    Counted counted;
    RandomSource random;
    seedFromKey(random, "cycle");
    std::optional<std::uint32_t> first;
    for (;;) {
        const NumberedAliasWords alias =
            rules.none() ? composeNumberedAliasWords(list, random) : composeWrittenAlias(list, random, rules);
        if (first == random.state()) break;
        if (!first) first = random.state();
        ++counted.texts[std::string(alias.words.lead) + " " + std::string(alias.words.tail)];
        counted.pairs.insert({alias.lead, alias.tail});
        ++counted.total;
    }
    return counted;
}

TEST(CycleFigures, AreThoseOfADirectCountOverTheCycle) {
    struct Case {
        const char* name;
        std::vector<std::string> words;
        NameChoices choices;
    };
    NameChoices lower;
    lower.letterCase = LetterCase::lower;
    NameChoices short10;
    short10.maxLength = 10;
    NameChoices blocked;
    addBlockRules(blocked.blocks, "amber\n*ol*\n", "b.txt");
    const std::vector<std::string> ten{"Amber", "Captain*", "Silent.", "Night", "Doctor*",
                                       "Wolf.", "Rusty@",   "Iron",    "Velvet", "Storm."};
    // Words alike but for case: under --case=lower they are one.
    const std::vector<std::string> alike{"Amber", "amber", "AMBER", "Iron", "Wolf.", "wolf."};
    const Case cases[] = {
        {"ten words", ten, {}},          {"ten words blocked", ten, blocked}, {"ten words short", ten, short10},
        {"alike", alike, {}},            {"alike in lower case", alike, lower},
        {"one alias", {"Lead*", "Tail."}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WordList list = WordList::fromWords(c.words);
        NameRules rules = c.choices.any() ? NameRules(list, c.choices) : NameRules();
        const Counted counted = countCycle(list, rules);
        NameRules again = c.choices.any() ? NameRules(list, c.choices) : NameRules();
        const CycleFigures figures = cycleFigures(list, again);
        EXPECT_EQ(figures.passingAttempts, counted.total);
        EXPECT_EQ(figures.reachablePairs, counted.pairs.size());
        if (!c.choices.any()) {
            EXPECT_EQ(figures.reachablePairs, reachablePairs(list));
        }
        double entropy = 0, collision = 0;
        for (const auto& [text, count] : counted.texts) {
            const double p = static_cast<double>(count) / static_cast<double>(counted.total);
            entropy -= p * std::log2(p);
            collision += p * p;
        }
        EXPECT_NEAR(figures.entropyBits, entropy, 1e-9);
        EXPECT_NEAR(figures.collisionChance, collision, 1e-12);
    }
}

TEST(CycleFigures, TheBirthdayCountsAreTheLargestBatchesBelowTheChance) {
    // For q = 1/365, the birthday problem: 22 people keep a repeat below 50 %, 23 pass it.
    EXPECT_EQ(aliasesBeforeARepeat(1.0 / 365, 0.5), 22u);
    for (const double q : {1.0, 0.5, 1.0 / 38, 1e-4, 1e-7}) {
        for (const double chance : {0.01, 0.5}) {
            const std::uint64_t k = aliasesBeforeARepeat(q, chance);
            const auto likely = [q](double n) { return 1 - std::exp(-q * n * (n - 1) / 2); };
            EXPECT_LE(likely(static_cast<double>(k)), chance + 1e-12) << q << " " << chance;
            if (k > 1) {
                EXPECT_GT(likely(static_cast<double>(k + 1)), chance) << q << " " << chance;
            }
        }
    }
    EXPECT_EQ(aliasesBeforeARepeat(1.0, 0.5), 1u);
    EXPECT_EQ(aliasesBeforeARepeat(0, 0.5), 0u);
}

TEST(CycleFigures, FirstPagesUnderRulesAreThoseOfTheRulesPages) {
    const WordList list = WordList::fromWords({"Lead*", "Tail.", "Other."});
    NameChoices choices;
    addBlockRules(choices.blocks, "other\n", "b.txt");
    NameRules rules(list, choices);
    // Only Lead Tail is left: one page all day.
    EXPECT_EQ(firstPagesInADay(list, rules), 1u);
    EXPECT_GT(firstPagesInADay(list), 1u);
}

// A thousand keys spread over the list: the first alias's lead word, over ten plain words, is
// about as often each one (chi-square with 9 degrees of freedom below its 0.1 % point).
TEST(KeySpread, AThousandKeysSpreadTheFirstAliasOverTheList) {
    const std::vector<std::string> plain{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
    const WordList list = WordList::fromWords(plain);
    std::map<std::int32_t, int> leads;
    std::set<std::uint32_t> states;
    for (int i = 0; i < 1000; ++i) {
        RandomSource random;
        seedFromKey(random, "key-" + std::to_string(i));
        states.insert(random.state());
        ++leads[composeNumberedAliasWords(list, random).lead];
    }
    EXPECT_GE(states.size(), 990u);
    double chiSquare = 0;
    for (std::int32_t word = 1; word <= 10; ++word) {
        const double d = leads[word] - 100.0;
        chiSquare += d * d / 100.0;
    }
    EXPECT_LT(chiSquare, 27.88);
}

}  // namespace
}  // namespace keldo
