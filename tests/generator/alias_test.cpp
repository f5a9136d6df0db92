/*
 * Checks how two drawn words become an alias, how long its text may grow, and when a list or a
 * search ends in an error instead. The tests that draw start the generator from one fixed clock
 * reading, so the expected pairs and aliases can be written down as constants. For the two tables
 * of compositions the draws are replayed on a copy of the generator, which brings out the rejected
 * pairs that composeAlias does not return. A RunError is turned into an optional value, so that
 * success and failure are compared alike. The last two tests run the search through a whole cycle
 * of the generator.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/run_error.h"
#include "generator/alias.h"
#include "support/worked_list.h"

namespace keldo {
namespace {

using Pair = std::pair<int, int>;

// One composition together with every pair of word numbers it drew, the passing pair last.
struct Composition {
    std::vector<Pair> pairs;
    Alias alias;
};

// The pairs are found by replaying the draws on a copy of the generator up to the state the
// composition left behind; that state is reached at an attempt boundary only once within a cycle.
Composition composeRecorded(const WordList& words, RandomSource& random) {
    // The copy must be taken before composeAlias advances the caller's generator, or the replay
    // would start after the draws it has to find.
    RandomSource replay = random;
    Composition result{{}, composeAlias(words, random)};
    // The state is compared after the body because a composition can take one whole cycle and end
    // on the state it began with; a test before the body would then record no pair.
    do {
        // The two draws stand in separate statements so that the first number drawn is surely r1;
        // as arguments of one call their order would be unspecified.
        const int r1 = replay.drawWordNumber(words.count());
        const int r2 = replay.drawWordNumber(words.count());
        result.pairs.emplace_back(r1, r2);
    } while (replay.state() != random.state());
    return result;
}

// Gives the number of the RunError that the action throws, or nullopt when it returns normally.
// Any other exception passes through and fails the test.
template <typename Action>
std::optional<ErrorNumber> runErrorOf(Action action) {
    try {
        action();
    } catch (const RunError& e) {
        return e.number;
    }
    return std::nullopt;
}

// Pairs are compared as text so that a failure prints both whole sequences, such as "(1, 1) (2, 1)
// ".
std::string describe(const std::vector<Pair>& pairs) {
    std::string text;
    for (const auto& [r1, r2] : pairs) text += "(" + std::to_string(r1) + ", " + std::to_string(r2) + ") ";
    return text;
}

RandomSource seededAt123456() {
    RandomSource random;
    seedFromClock(random, {12, 34, 56, 20});
    return random;
}

// One generator runs through all sixteen slots, so the pairs of a slot depend on the draws of
// those before it. Adding, removing or moving a slot shifts all that follow.
TEST(ComposeAlias, FillsTheFirstPageOfTheTenWordList) {
    const WordList words = WordList::fromWords(tenWords);
    struct Slot {
        char letter;
        // In draw order, the rejected pairs first. Slots E and M draw the same two words as (3, 8)
        // and (8, 3), and both expect Iron before Silent: the place in the alias does not simply
        // follow the draw.
        std::vector<Pair> pairs;
        std::string lead;
        std::string tail;
    };
    const Slot slots[] = {
        {'A', {{1, 1}, {2, 1}}, "Captain", "Amber"},
        {'B', {{1, 7}, {10, 7}, {6, 3}, {8, 7}, {10, 6}, {10, 2}}, "Captain", "Storm"},
        {'C', {{8, 10}}, "Iron", "Storm"},
        {'D', {{4, 4}, {4, 3}}, "Night", "Silent"},
        {'E', {{3, 8}}, "Iron", "Silent"},
        {'F', {{4, 2}}, "Captain", "Night"},
        {'G', {{5, 7}, {3, 6}, {9, 8}}, "Velvet", "Iron"},
        {'H', {{4, 2}}, "Captain", "Night"},
        {'I', {{7, 5}, {1, 10}}, "Amber", "Storm"},
        {'J', {{1, 9}}, "Amber", "Velvet"},
        {'K', {{7, 10}, {10, 7}, {8, 8}, {9, 3}}, "Velvet", "Silent"},
        {'L', {{4, 4}, {7, 7}, {6, 3}, {9, 8}}, "Velvet", "Iron"},
        {'M', {{8, 3}}, "Iron", "Silent"},
        {'N', {{3, 8}}, "Iron", "Silent"},
        {'O', {{2, 4}}, "Captain", "Night"},
        {'P', {{7, 3}, {5, 5}, {6, 8}}, "Iron", "Wolf"},
    };
    RandomSource random = seededAt123456();
    for (const Slot& slot : slots) {
        SCOPED_TRACE(testing::Message() << "slot " << slot.letter);
        const Composition made = composeRecorded(words, random);
        // Comparing the whole sequence also catches a pair wrongly rejected or passed on the way
        // to the right alias.
        EXPECT_EQ(describe(made.pairs), describe(slot.pairs));
        EXPECT_EQ(made.alias.lead, slot.lead);
        EXPECT_EQ(made.alias.tail, slot.tail);
        EXPECT_EQ(made.alias.text(), slot.lead + " " + slot.tail);
    }
}

// Each case lists every ordered pair that may pass, with the alias it must give; every other pair
// must be rejected. Sixty compositions from a fixed state draw each listed pair at least once.
TEST(ComposeAlias, AppliesTheMarkersOfTheLastByteOnly) {
    struct Outcome {
        Pair drawn;
        std::string text;
    };
    struct Case {
        const char* what;
        // Word numbers start at 1, so the pair {1, 2} means words[0] drawn before words[1].
        std::vector<std::string> words;
        std::vector<Outcome> outcomes;
    };
    // Where both orders give the same text, a marker has fixed the places: "Amber" and "Captain*"
    // give "Captain Amber" as (1, 2) and as (2, 1). Two plain words keep the order drawn and so
    // have two texts. Only one closing marker is removed: "Dr.*" leads as "Dr.", and its full stop
    // stays.
    const Case cases[] = {
        {"a word that is only a lead marker leads as the empty string",
         {"*", "Wolf"}, {{{1, 2}, " Wolf"}, {{2, 1}, " Wolf"}}},
        {"a word that is only a tail marker trails as the empty string",
         {"Amber", "."}, {{{1, 2}, "Amber "}, {{2, 1}, "Amber "}}},
        {"two empty words give one blank", {"", ""}, {{{1, 2}, " "}, {{2, 1}, " "}}},
        {"an empty word is plain and stands in either place",
         {"", "Wolf"}, {{{1, 2}, " Wolf"}, {{2, 1}, "Wolf "}}},
        {"an excluded word rejects the whole pair",
         {"Amber", "Rusty@", "Iron"}, {{{1, 3}, "Amber Iron"}, {{3, 1}, "Iron Amber"}}},
        {"a word that is only the exclusion marker is excluded",
         {"@", "Amber", "Iron"}, {{{2, 3}, "Amber Iron"}, {{3, 2}, "Iron Amber"}}},
        {"an exclusion marker before a tail marker is text",
         {"Amber", "Rusty@."}, {{{1, 2}, "Amber Rusty@"}, {{2, 1}, "Amber Rusty@"}}},
        {"a full stop before a lead marker is text",
         {"Dr.*", "Amber"}, {{{1, 2}, "Dr. Amber"}, {{2, 1}, "Dr. Amber"}}},
        {"an asterisk before a tail marker is text",
         {"Amber", "Star*."}, {{{1, 2}, "Amber Star*"}, {{2, 1}, "Amber Star*"}}},
        {"two asterisks lose one", {"Captain**", "Amber"}, {{{1, 2}, "Captain* Amber"}, {{2, 1}, "Captain* Amber"}}},
        {"two full stops lose one", {"Amber", "Wolf.."}, {{{1, 2}, "Amber Wolf."}, {{2, 1}, "Amber Wolf."}}},
        {"the same text at two numbers is a pair", {"Wolf", "Wolf"}, {{{1, 2}, "Wolf Wolf"}, {{2, 1}, "Wolf Wolf"}}},
        {"a marker followed by a blank is no marker",
         {"Captain* ", "Wolf. ", "Rusty@ "},
         {{{1, 2}, "Captain*  Wolf. "}, {{2, 1}, "Wolf.  Captain* "}, {{1, 3}, "Captain*  Rusty@ "},
          {{3, 1}, "Rusty@  Captain* "}, {{2, 3}, "Wolf.  Rusty@ "}, {{3, 2}, "Rusty@  Wolf. "}}},
        {"tail then lead is exchanged once, lead then tail not at all",
         {"Silent.", "Captain*"}, {{{1, 2}, "Captain Silent"}, {{2, 1}, "Captain Silent"}}},
        {"plain then lead is exchanged by the second test only",
         {"Amber", "Captain*"}, {{{1, 2}, "Captain Amber"}, {{2, 1}, "Captain Amber"}}},
        {"tail then plain is exchanged by the first test only",
         {"Silent.", "Night"}, {{{1, 2}, "Night Silent"}, {{2, 1}, "Night Silent"}}},
        {"two lead words never pair",
         {"Captain*", "Doctor*", "Amber"},
         {{{1, 3}, "Captain Amber"}, {{3, 1}, "Captain Amber"}, {{2, 3}, "Doctor Amber"}, {{3, 2}, "Doctor Amber"}}},
        {"two tail words never pair",
         {"Silent.", "Wolf.", "Amber"},
         {{{1, 3}, "Amber Silent"}, {{3, 1}, "Amber Silent"}, {{2, 3}, "Amber Wolf"}, {{3, 2}, "Amber Wolf"}}},
        {"the marker is the last byte, not a look-alike", {"Amber\xFA", "Wolf\xF9"},
         {{{1, 2}, "Amber\xFA Wolf\xF9"}, {{2, 1}, "Wolf\xF9 Amber\xFA"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WordList words = WordList::fromWords(c.words);
        RandomSource random = seededAt123456();
        std::vector<bool> seen(c.outcomes.size(), false);
        for (int call = 0; call < 60; ++call) {
            const Composition made = composeRecorded(words, random);
            for (std::size_t p = 0; p < made.pairs.size(); ++p) {
                const bool last = p + 1 == made.pairs.size();
                // Ends as the index of the outcome listed for this pair, or as the size of the
                // list when the pair is one that must be rejected.
                std::size_t o = 0;
                while (o < c.outcomes.size() && c.outcomes[o].drawn != made.pairs[p]) ++o;
                if (!last) {
                    EXPECT_EQ(o, c.outcomes.size()) << "a passing pair was rejected: " << describe({made.pairs[p]});
                } else if (o == c.outcomes.size()) {
                    // This branch must come before the comparison of texts, since o is then past
                    // the end of the outcomes.
                    ADD_FAILURE() << "a pair passed that must be rejected: " << describe({made.pairs[p]});
                } else {
                    EXPECT_EQ(made.alias.text(), c.outcomes[o].text) << "drawn as " << describe({made.pairs[p]});
                    seen[o] = true;
                }
            }
        }
        // Without this check a listed pair that never came up would go untested and the case would
        // still pass.
        for (std::size_t o = 0; o < c.outcomes.size(); ++o) {
            EXPECT_TRUE(seen[o]) << "never drawn: " << describe({c.outcomes[o].drawn});
        }
    }
}

// The blank counts towards the limit of 32767 bytes: 16383 + 1 + 16383 is 32767 and fits, while
// 16384 + 1 + 16383 is 32768 and does not.
TEST(AliasText, LongerThanAStringCanHoldIsIllegal) {
    struct Case {
        std::size_t lead;
        std::size_t tail;
        bool fits;
    };
    const Case cases[] = {
        {32766, 0, true}, {0, 32766, true}, {16383, 16383, true},
        {32766, 1, false}, {16384, 16383, false}, {32766, 32766, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "lead " << c.lead << " bytes, tail " << c.tail << " bytes");
        // Built directly, not composed, so that the lengths are exact and one part can be empty.
        const Alias alias{std::string(c.lead, 'a'), std::string(c.tail, 'b')};
        std::string text;
        const auto error = runErrorOf([&] { text = alias.text(); });
        if (c.fits) {
            EXPECT_EQ(error, std::nullopt);
            EXPECT_EQ(text.size(), c.lead + 1 + c.tail);
            EXPECT_EQ(text[c.lead], ' ');
        } else {
            EXPECT_EQ(error, error::illegalFunctionCall);
        }
    }
}

// The limit applies to the words with their markers removed, and only when the text is formed.
TEST(AliasText, CountsTheWordsWithoutTheirMarkers) {
    RandomSource random = seededAt123456();
    // The first word is 32766 bytes with its marker and 32765 without, so the text is 32765 + 1 +
    // 1 = 32767 bytes. Counting either marker would push it over the limit.
    const WordList fits = WordList::fromWords({std::string(32765, 'a') + "*", "b."});
    const Alias fitting = composeAlias(fits, random);
    EXPECT_EQ(fitting.text().size(), 32767u);

    // No markers here: 32766 + 1 + 1 is 32768, one byte too many. The composition itself still
    // succeeds, and only text() fails.
    const WordList tooLong = WordList::fromWords({std::string(32766, 'a'), "b"});
    const Alias overlong = composeAlias(tooLong, random);
    // The sum holds whichever of the two plain words was drawn first.
    EXPECT_EQ(overlong.lead.size() + overlong.tail.size(), 32767u);
    EXPECT_EQ(runErrorOf([&] { (void)overlong.text(); }), error::illegalFunctionCall);
}

// A list is pairable when two words are left after the excluded ones and they are neither all lead
// words nor all tail words. Only the last byte decides: "Rusty@." is a tail word and pairs with
// "Doctor*", and "Captain* " with its closing blank is plain.
TEST(RequirePairableWords, StopsOnAListThatAdmitsNoPair) {
    struct Case {
        std::vector<std::string> words;
        bool pairable;
    };
    const Case cases[] = {
        {{}, false},
        {{"Amber"}, false},
        {{"Amber", "Rusty@"}, false},
        {{"@", "Rusty@", "Amber", "Iron@"}, false},
        {{"Captain*", "Doctor*"}, false},
        {{"Captain*", "Doctor*", "Rusty@"}, false},
        {{"Silent.", "Wolf.", "Storm.", "@"}, false},
        {{"Amber", "Iron"}, true},
        {{"", ""}, true},
        {{"Amber", "Amber"}, true},
        {{"Captain*", "Amber"}, true},
        {{"Silent.", "Amber"}, true},
        {{"Captain*", "Silent."}, true},
        {{"Captain*", "Doctor*", "Rusty@", "Wolf."}, true},
        {{"Rusty@.", "Doctor*"}, true},
        {{"Captain* ", "Doctor* "}, true},
    };
    for (const Case& c : cases) {
        std::string list;
        for (const std::string& word : c.words) list += "\"" + word + "\" ";
        SCOPED_TRACE("list " + list);
        const WordList words = WordList::fromWords(c.words);
        const auto error = runErrorOf([&] { requirePairableWords(words); });
        // The error is wrapped in an optional because nullopt and a bare error number have no
        // common type for the conditional.
        EXPECT_EQ(error, c.pairable ? std::nullopt : std::optional<ErrorNumber>(error::noAliasCanBeFormed));
    }
}

// 16 383 words of which only the first two are usable. The generator's consecutive draws are
// correlated: started on an even state, as every run is after the seeding, it never draws 1 and 2
// together in either order, so the pair that the count admits is never reached.
TEST(ComposeAlias, StopsWhenNoAttemptOfTheCycleCanPass) {
    std::vector<std::string> list(16383, "Rusty@");
    list[0] = "Amber";
    list[1] = "Iron";
    const WordList words = WordList::fromWords(list);
    // Must pass, since two plain words are usable. The error expected below therefore comes from
    // the search and not from the check of the list.
    requirePairableWords(words);

    RandomSource random = seededAt123456();
    const std::uint32_t start = random.state();
    EXPECT_EQ(runErrorOf([&] { (void)composeAlias(words, random); }), error::noAliasCanBeFormed);
    // After exactly one cycle the generator is back where it began; giving up an attempt earlier
    // or later would leave another state.
    EXPECT_EQ(random.state(), start) << "the bound is one whole cycle of 2^23 attempts";
}

// Words 1 and 14 of 16 383 are drawn together at exactly one attempt of the cycle. Each further
// alias then takes 2^23 - 1 rejected attempts: just within the bound, which must not stop it.
TEST(ComposeAlias, FindsAPairThatTheCycleReachesOnlyOnce) {
    std::vector<std::string> list(16383, "Rusty@");
    list[0] = "Amber";
    // Index 13 is word number 14.
    list[13] = "Iron";
    const WordList words = WordList::fromWords(list);
    RandomSource random = seededAt123456();

    const Alias first = composeAlias(words, random);
    const std::uint32_t afterFirst = random.state();
    // Begins just after the only passing attempt, so it rejects 2^23 - 1 pairs and passes on
    // attempt 2^23. A bound smaller by one would end in an error here.
    const Alias second = composeAlias(words, random);
    EXPECT_EQ(random.state(), afterFirst) << "the second alias comes one whole cycle later";
    EXPECT_EQ(second.text(), first.text());
    // Both words are plain, so the order drawn decides the text, and either one is accepted.
    EXPECT_TRUE(first.text() == "Amber Iron" || first.text() == "Iron Amber") << first.text();
}

}  // namespace
}  // namespace keldo
