// The block file reader: which lines are rules, what each rule holds, and the line that refuses
// a file.
#include <gtest/gtest.h>

#include <string>

#include "base/run_error.h"
#include "naming/block_list.h"
#include "naming/text_matcher.h"

namespace keldo {
namespace {

std::string refusalOf(std::string_view bytes) {
    BlockList list;
    try {
        addBlockRules(list, bytes, "b.txt");
    } catch (const Refusal& refusal) {
        return refusal.message;
    }
    return "";
}

TEST(BlockList, ReadsWordsPairsAndTextsInTheirMatchingForms) {
    BlockList list;
    addBlockRules(list,
                  "\xEF\xBB\xBF" "Wolf\r\n"
                  "  # a comment\n"
                  "\n"
                  "\t  \r\n"
                  "  Café  \n"
                  "Captain   Amber\n"
                  "*Ste rn*\n"
                  "*Ø*\n"
                  "Ωμέγα",
                  "b.txt");
    EXPECT_EQ(list.words, (std::unordered_set<std::string>{"wolf", "cafe", "ωμέγα"}));
    ASSERT_EQ(list.pairWords.size(), 2u);
    const std::uint64_t pair = std::uint64_t{list.pairWords.at("captain")} << 32 | list.pairWords.at("amber");
    EXPECT_EQ(list.pairs, (std::unordered_set<std::uint64_t>{pair}));
    EXPECT_EQ(list.texts, (std::vector<std::string>{"stern", "o"}));
    EXPECT_FALSE(list.empty());
    BlockList none;
    addBlockRules(none, "# nothing\n\n", "b.txt");
    EXPECT_TRUE(none.empty());
}

TEST(BlockList, RefusesEachLineThatIsNoRuleWithItsNumber) {
    struct Case {
        std::string bytes;
        std::string refusal;
    };
    const Case cases[] = {
        {"ok\none two three\n", "b.txt:2: a rule is one word, two words (a lead and a tail) or *text*, not 3 words"},
        {"**\n", "b.txt:1: *text* needs a text between its asterisks"},
        {"* \t*\n", "b.txt:1: *text* needs a text between its asterisks"},
        {"\n\n*wolf\n", "b.txt:3: an asterisk stands only at both ends of a rule, around a text: *text*"},
        {"Captain*\n", "b.txt:1: an asterisk stands only at both ends of a rule, around a text: *text*"},
        {"a *b\n", "b.txt:1: an asterisk stands only at both ends of a rule, around a text: *text*"},
        {"ok\r\ncaf\xe9\r\n", "b.txt:2: not UTF-8: byte 4 of the line; save the file as UTF-8"},
        {"\xEF\xBB\xBFok\n\xC3\n", "b.txt:2: not UTF-8: byte 1 of the line; save the file as UTF-8"},
        {"ok\n# fine\n\xff", "b.txt:3: not UTF-8: byte 1 of the line; save the file as UTF-8"},
        {"one two\n*x*\nlast", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(refusalOf(c.bytes), c.refusal) << c.bytes;
}

TEST(BlockList, AFileThatCannotBeReadIsRefusedByName) {
    BlockList list;
    try {
        readBlockFile(list, "/nonexistent/blocked words.txt");
        ADD_FAILURE() << "read";
    } catch (const Refusal& refusal) {
        EXPECT_EQ(refusal.message, "'/nonexistent/blocked words.txt': cannot read the block list: No such file or directory");
    }
    try {
        readBlockFile(list, "/");
        ADD_FAILURE() << "read";
    } catch (const Refusal& refusal) {
        EXPECT_EQ(refusal.message, "/: cannot read the block list: Is a directory");
    }
}

TEST(TextMatcher, FindsEachTextAnywhereAndAcrossPieces) {
    const TextMatcher matcher({"ore", "he", "she", "hers", "x"});
    struct Case {
        std::string first, second;
        bool found;
    };
    const Case cases[] = {
        {"forex", "", true}, {"fo", "rex", true}, {"f", "orex", true}, {"ushe", "", true}, {"hr", "s", false},
        {"hhhhe", "", true}, {"or", "", false},   {"", "", false},     {"oor", "e", true},   {"abc", "x", true},
    };
    for (const Case& c : cases) {
        const std::uint32_t state = matcher.run(TextMatcher::start, c.first);
        EXPECT_EQ(matcher.run(state, c.second) == TextMatcher::found, c.found) << c.first << "|" << c.second;
    }
    EXPECT_TRUE(TextMatcher().empty());
    EXPECT_EQ(TextMatcher().run(TextMatcher::start, "ore"), TextMatcher::start);
}

}  // namespace
}  // namespace keldo
