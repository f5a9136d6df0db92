// The aliases under the naming rules against the generator's plain sequence: each rule, and
// several together, leave out exactly the aliases they rule out and write the rest as they say,
// worked out here from each word's forms as written by hand.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "base/run_error.h"
#include "generator/key_seed.h"
#include "naming/name_rules.h"
#include "naming/written_aliases.h"
#include "support/plain_naming.h"
#include "wordlist/word_list.h"

namespace keldo {
namespace {

// The words of the list (markers on), and each one's forms without its marker.
struct Forms {
    std::string lower, upper, title;
    std::optional<std::string> ascii;
    std::string matching;
};

const std::vector<std::string> words{"Émile", "straße*", "ŁÓDŹ.", "Øre", "ærø", "nadia", "WOLF.", "Δέλτα",
                                     "Жук*",  "o'neil", "Zoë",   "Iron", "Fo",  "Rex.",  "Kept@"};
const std::map<std::string, Forms> formsOf{
    {"Émile", {"émile", "ÉMILE", "Émile", "Emile", "emile"}},
    {"straße", {"straße", "STRAßE", "Straße", "strasse", "strasse"}},
    {"ŁÓDŹ", {"łódź", "ŁÓDŹ", "Łódź", "LODZ", "lodz"}},
    {"Øre", {"øre", "ØRE", "Øre", "Ore", "ore"}},
    {"ærø", {"ærø", "ÆRØ", "Ærø", "aero", "aero"}},
    {"nadia", {"nadia", "NADIA", "Nadia", "nadia", "nadia"}},
    {"WOLF", {"wolf", "WOLF", "Wolf", "WOLF", "wolf"}},
    {"Δέλτα", {"δέλτα", "ΔΈΛΤΑ", "Δέλτα", std::nullopt, "δέλτα"}},
    {"Жук", {"жук", "ЖУК", "Жук", std::nullopt, "жук"}},
    {"o'neil", {"o'neil", "O'NEIL", "O'neil", "o'neil", "o'neil"}},
    {"Zoë", {"zoë", "ZOË", "Zoë", "Zoe", "zoe"}},
    {"Iron", {"iron", "IRON", "Iron", "Iron", "iron"}},
    {"Fo", {"fo", "FO", "Fo", "Fo", "fo"}},
    {"Rex", {"rex", "REX", "Rex", "Rex", "rex"}},
};

// wolf alone, Nadia before Zoë, and "ore" anywhere: in Øre, and across Fo Rex.
const std::string blockFile = "wolf\n# none\nnadia Zoe\n*ore*\n";

struct Asked {
    const char* name;
    bool block = false;
    LetterCase letterCase = LetterCase::asis;
    bool ascii = false;
    std::uint64_t maxLength = 0;
    std::string delimiter = " ";
};

std::size_t codePoints(const std::string& text) {
    std::size_t count = 0;
    for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

// What the rules make of one plain alias, by the forms above.
std::optional<std::pair<std::string, std::string>> expected(const Asked& asked, const std::string& lead,
                                                            const std::string& tail) {
    const Forms& l = formsOf.at(lead);
    const Forms& t = formsOf.at(tail);
    if (asked.block) {
        if (l.matching == "wolf" || t.matching == "wolf") return std::nullopt;
        if (l.matching == "nadia" && t.matching == "zoe") return std::nullopt;
        if ((l.matching + t.matching).find("ore") != std::string::npos) return std::nullopt;
    }
    std::string a = lead, b = tail;
    if (asked.ascii) {
        if (!l.ascii || !t.ascii) return std::nullopt;
        a = *l.ascii;
        b = *t.ascii;
    }
    const auto cased = [&](const std::string& word) {
        const Forms& f = formsOf.count(word) != 0 ? formsOf.at(word) : Forms{};
        // Folded words are ASCII: their case is ASCII's.
        std::string out = word;
        if (asked.letterCase == LetterCase::asis) return out;
        if (formsOf.count(word) != 0) {
            if (asked.letterCase == LetterCase::lower) return f.lower;
            if (asked.letterCase == LetterCase::upper) return f.upper;
            return f.title;
        }
        bool titled = false;
        for (char& c : out) {
            const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            bool upper = asked.letterCase == LetterCase::upper;
            if (asked.letterCase == LetterCase::title && letter && !titled) upper = titled = true;
            if (letter) c = static_cast<char>(upper ? (c & ~0x20) : (c | 0x20));
        }
        return out;
    };
    a = cased(a);
    b = cased(b);
    if (asked.maxLength != 0 && codePoints(a) + codePoints(asked.delimiter) + codePoints(b) > asked.maxLength) {
        return std::nullopt;
    }
    return std::pair{a, b};
}

NameChoices choicesOf(const Asked& asked, std::string_view blocks = blockFile) {
    NameChoices choices;
    if (asked.block) addBlockRules(choices.blocks, blocks, "b.txt");
    choices.letterCase = asked.letterCase;
    choices.ascii = asked.ascii;
    choices.maxLength = asked.maxLength;
    choices.delimiter = asked.delimiter;
    return choices;
}

TEST(NameRules, EachRuleLeavesOutAndWritesWhatItSaysInTheGeneratorsOrder) {
    const WordList list = WordList::fromWords(words);
    const Asked cases[] = {
        {.name = "block", .block = true},
        {.name = "lower", .letterCase = LetterCase::lower},
        {.name = "upper", .letterCase = LetterCase::upper},
        {.name = "title", .letterCase = LetterCase::title},
        {.name = "ascii", .ascii = true},
        {.name = "max-length 10", .maxLength = 10},
        {.name = "max-length 9 and a delimiter of two", .maxLength = 9, .delimiter = "--"},
        {.name = "ascii upper", .letterCase = LetterCase::upper, .ascii = true},
        {.name = "ascii title", .letterCase = LetterCase::title, .ascii = true},
        {.name = "all", .block = true, .letterCase = LetterCase::lower, .ascii = true, .maxLength = 11},
    };
    for (const Asked& asked : cases) {
        SCOPED_TRACE(asked.name);
        NameRules rules(list, choicesOf(asked));
        ASSERT_FALSE(rules.none());
        RandomSource plain;
        seedFromKey(plain, "sequence");
        RandomSource ruled = plain;
        int skipped = 0;
        for (int given = 0; given < 2000;) {
            const NumberedAliasWords alias = composeNumberedAliasWords(list, plain);
            const auto want = expected(asked, std::string(alias.words.lead), std::string(alias.words.tail));
            if (!want) {
                ++skipped;
                continue;
            }
            const NumberedAliasWords got = composeWrittenAlias(list, ruled, rules);
            ASSERT_EQ(std::string(got.words.lead), want->first) << "alias " << given;
            ASSERT_EQ(std::string(got.words.tail), want->second) << "alias " << given;
            EXPECT_EQ(got.lead, alias.lead);
            EXPECT_EQ(got.tail, alias.tail);
            // Both stand after the same alias.
            ASSERT_EQ(ruled.state(), plain.state());
            ++given;
        }
        // Case alone leaves nothing out; each other rule leaves out some.
        if (!asked.ascii && !asked.block && asked.maxLength == 0) {
            EXPECT_EQ(skipped, 0);
        } else {
            EXPECT_GT(skipped, 0) << "the case rules nothing out";
        }
    }
}

TEST(NameRules, NoneLetEveryAliasPassAsComposed) {
    NameRules none;
    EXPECT_TRUE(none.none());
    const WordList list = WordList::fromWords(words);
    NameRules asIs(list, NameChoices{});
    RandomSource random;
    for (int i = 0; i < 100; ++i) {
        const NumberedAliasWords alias = composeNumberedAliasWords(list, random);
        const std::optional<AliasWords> written = asIs.written(alias);
        ASSERT_TRUE(written);
        EXPECT_EQ(written->lead, alias.words.lead);
        EXPECT_EQ(written->tail, alias.words.tail);
    }
}

TEST(NameRules, RulesThatLeaveNoAliasAreFoundAndNamed) {
    const WordList list = WordList::fromWords(words);
    NameChoices tooShort;
    tooShort.maxLength = 4;
    NameRules rules(list, std::move(tooShort));
    try {
        requireSomeAliasPasses(list, rules, "KELDO.DAT", "--max-length=4");
        ADD_FAILURE() << "no refusal";
    } catch (const RunError& failure) {
        EXPECT_EQ(failure.number, error::noAliasCanBeFormed);
        EXPECT_EQ(failure.detail, "KELDO.DAT: no alias can be formed with --max-length=4: they rule out every alias the "
                                  "generator can give; drop one, or use another list");
    }
    // Six characters let a few through (Fo Rex, Fo Zoë): one is enough.
    NameChoices justEnough;
    justEnough.maxLength = 6;
    NameRules fits(list, std::move(justEnough));
    requireSomeAliasPasses(list, fits, "KELDO.DAT", "--max-length=6");
    RandomSource random;
    for (int i = 0; i < 50; ++i) {
        const NumberedAliasWords alias = composeWrittenAlias(list, random, fits);
        EXPECT_LE(codePoints(std::string(alias.words.lead)) + 1 + codePoints(std::string(alias.words.tail)), 6u);
    }
}

// Words of syllables, some of them with letters beyond ASCII, blanks and markers.
std::vector<std::string> mixedWords(const std::vector<std::string>& syllables, int count) {
    std::mt19937 random(11);
    std::vector<std::string> made;
    for (int i = 0; i < count; ++i) {
        std::string word;
        const int length = 1 + static_cast<int>(random() % 4);
        for (int k = 0; k < length; ++k) word += syllables[random() % syllables.size()];
        const unsigned marker = random() % 10;
        if (marker == 0) word += '*';
        if (marker == 1) word += '.';
        made.push_back(word);
    }
    return made;
}

// On lists of many words in both encodings, with texts shorter and longer than most words and
// words that change length as written, every option together and alone: the aliases are exactly
// those of the plain sequence that the rules, worked out the plain way, let pass, as written.
TEST(NameRules, AgreeWithTheRulesWorkedOutThePlainWay) {
    const std::vector<std::string> utf8Syllables{"bel", "Dra", "quil", "ß", "Æ", "ø", "é", "жук", "Δέ", "or", "e", " ", "wyn", "x"};
    const std::vector<std::string> cp437Syllables{"bel", "Dra", "quil", "\xE1", "\x92", "\x9B", "\x82", "or", "e", " ", "wyn"};
    const std::string manyRules =
        "Drabel\nbelor\nquil wyn\ne Dra\nwynbel quil\n*ss*\n*eor*\n*lqu*\n*ldraquil*\n*ewynxbel*\n*жукор*\n*o*\n"
        "*draquilbelorwyn*\n";
    const Asked cases[] = {
        {"block", true, LetterCase::asis, false, 0, " "},
        {"all", true, LetterCase::lower, true, 14, " "},
        {"block title ascii", true, LetterCase::title, true, 0, " "},
        {"upper, max-length 9, a delimiter of three", false, LetterCase::upper, false, 9, "-+-"},
        {"ascii, max-length 12, no delimiter", false, LetterCase::asis, true, 12, ""},
        {"block, max-length 16", true, LetterCase::asis, false, 16, " "},
    };
    const WordList lists[] = {WordList::fromWords(mixedWords(utf8Syllables, 400)),
                              WordList::fromWords(mixedWords(cp437Syllables, 400))};
    ASSERT_EQ(lists[0].textEncoding(), TextEncoding::utf8);
    ASSERT_EQ(lists[1].textEncoding(), TextEncoding::cp437);
    for (const WordList& list : lists) {
        for (const Asked& asked : cases) {
            SCOPED_TRACE(asked.name);
            const NameChoices choices = choicesOf(asked, manyRules);
            NameRules rules(list, choices);
            // As a run does: the check that some alias passes makes forms first, by another way.
            requireSomeAliasPasses(list, rules, "KELDO.DAT", asked.name);
            RandomSource plain;
            seedFromKey(plain, "plainly");
            RandomSource ruled = plain;
            int skipped = 0;
            for (int given = 0; given < 3000; ++given) {
                const NumberedAliasWords got = composeWrittenAlias(list, ruled, rules);
                for (;;) {
                    const NumberedAliasWords alias = composeNumberedAliasWords(list, plain);
                    const auto want = writtenPlainly(choices, list.textEncoding(), alias.words.lead, alias.words.tail);
                    if (!want) {
                        ++skipped;
                        continue;
                    }
                    ASSERT_EQ(got.lead, alias.lead) << "alias " << given;
                    ASSERT_EQ(got.tail, alias.tail) << "alias " << given;
                    ASSERT_EQ(std::string(got.words.lead), want->first) << "alias " << given;
                    ASSERT_EQ(std::string(got.words.tail), want->second) << "alias " << given;
                    break;
                }
                ASSERT_EQ(ruled.state(), plain.state());
            }
            EXPECT_GT(skipped, 300);
        }
    }
}

// The written aliases make the generator's attempts themselves: over a whole orbit of attempts
// that fail the markers they stop with its run error, where it stops; one attempt short of that
// they go on. 16 383 words of which two are usable: words 1 and 2 are never drawn together from
// an even state, words 1 and 14 at exactly one attempt of the orbit.
TEST(NameRules, TheAttemptsStopWhereTheGeneratorsStop) {
    NameChoices upper;
    upper.letterCase = LetterCase::upper;
    RandomSource seeded;
    seedFromClock(seeded, {12, 34, 56, 20});

    std::vector<std::string> never(16383, "Rusty@");
    never[0] = "Amber";
    never[1] = "Iron";
    const WordList neverList = WordList::fromWords(never);
    NameRules neverRules(neverList, upper);
    RandomSource random = seeded;
    RandomSource generators = seeded;
    std::string detail;
    try {
        (void)composeWrittenAlias(neverList, random, neverRules);
        ADD_FAILURE() << "no run error";
    } catch (const RunError& failure) {
        EXPECT_EQ(failure.number, error::noAliasCanBeFormed);
        detail = failure.detail;
    }
    try {
        (void)composeNumberedAliasWords(neverList, generators);
    } catch (const RunError& failure) {
        EXPECT_EQ(failure.detail, detail);
    }
    EXPECT_EQ(random.state(), generators.state());

    std::vector<std::string> once(16383, "Rusty@");
    once[0] = "Amber";
    once[13] = "Iron.";
    const WordList onceList = WordList::fromWords(once);
    NameRules onceRules(onceList, upper);
    random = seeded;
    generators = seeded;
    for (int alias = 0; alias < 2; ++alias) {
        const NumberedAliasWords written = composeWrittenAlias(onceList, random, onceRules);
        const NumberedAliasWords composed = composeNumberedAliasWords(onceList, generators);
        EXPECT_EQ(std::string(written.words.lead) + " " + std::string(written.words.tail), "AMBER IRON");
        EXPECT_EQ(written.lead, composed.lead);
        EXPECT_EQ(written.tail, composed.tail);
        EXPECT_EQ(random.state(), generators.state());
    }
}

}  // namespace
}  // namespace keldo
