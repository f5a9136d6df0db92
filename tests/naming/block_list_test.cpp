// The block file reader: which lines are rules, what each rule holds, and the line that refuses
// a file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/run_error.h"
#include "naming/block_list.h"
#include "naming/text_matcher.h"

namespace keldo {
namespace {

// Returns the refusal's message, or an empty string when the bytes are accepted, so a table can
// list accepted input with "" as its expectation. Each call fills a list of its own, and any other
// kind of exception goes on to gtest and fails the test.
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
    // One input holds the line shapes that must not disturb a rule: a byte order mark, CRLF ends,
    // an indented comment, empty and blank lines, blanks around a word and in runs between two,
    // and a last line without a line end.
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
    // Comparing the whole set also shows that comments and blank lines added nothing and that the
    // byte order mark did not stick to "wolf". Café folds to ASCII, while the Greek word, which
    // has no fold, is only put in lower case.
    EXPECT_EQ(list.words, (std::unordered_set<std::string>{"wolf", "cafe", "ωμέγα"}));
    ASSERT_EQ(list.pairWords.size(), 2u);
    // A pair is one 64-bit key, the lead's number in the high half and the tail's in the low half,
    // so "Amber Captain" would be another key. The numbers are looked up, which leaves the reader
    // free to number the words as it likes; the widening must come before the shift, or the lead's
    // bits would be lost.
    const std::uint64_t pair = std::uint64_t{list.pairWords.at("captain")} << 32 | list.pairWords.at("amber");
    EXPECT_EQ(list.pairs, (std::unordered_set<std::uint64_t>{pair}));
    // Texts keep the order of the file and lose their inner blanks: "Ste rn" becomes "stern".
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
        {"a*b\n", "b.txt:1: an asterisk stands only at both ends of a rule, around a text: *text*"},
        {"Amber Cap*tain\n", "b.txt:1: an asterisk stands only at both ends of a rule, around a text: *text*"},
        {"*am*ber*\n", "b.txt:1: an asterisk stands only at both ends of a rule, around a text: *text*"},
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
        // This failure doesn't end the test, so the directory below is still tried.
        ADD_FAILURE() << "read";
    } catch (const Refusal& refusal) {
        EXPECT_EQ(refusal.message, "'/nonexistent/blocked words.txt': cannot read the block list: No such file or directory");
    }
    try {
        // The path exists but is no file with contents to read, so the reason differs from the one
        // above. This name is expected bare, the one with a blank in quotes.
        readBlockFile(list, "/");
        ADD_FAILURE() << "read";
    } catch (const Refusal& refusal) {
        EXPECT_EQ(refusal.message, "/: cannot read the block list: Is a directory");
    }
}

TEST(TextMatcher, FindsEachTextAnywhereAndAcrossPieces) {
    // The texts overlap on purpose: "he" ends "she" and begins "hers", so a match may end inside a
    // longer text still under way.
    const TextMatcher matcher({"ore", "he", "she", "hers", "x"});
    struct Case {
        std::string first, second;
        bool found;
    };
    // A failed step must keep whatever could still begin a text: in "hhhhe" the last h counts, and
    // in "oor" then "e" the second o starts "ore". "or" alone is only a beginning and finds
    // nothing.
    const Case cases[] = {
        {"forex", "", true}, {"fo", "rex", true}, {"f", "orex", true}, {"ushe", "", true}, {"hr", "s", false},
        {"hhhhe", "", true}, {"or", "", false},   {"", "", false},     {"oor", "e", true},   {"abc", "x", true},
    };
    for (const Case& c : cases) {
        // The state after the first piece is all that carries over, so "fo" then "rex" must find
        // the "ore" that neither piece holds.
        const std::uint32_t state = matcher.run(TextMatcher::start, c.first);
        EXPECT_EQ(matcher.run(state, c.second) == TextMatcher::found, c.found) << c.first << "|" << c.second;
    }
    EXPECT_TRUE(TextMatcher().empty());
    EXPECT_EQ(TextMatcher().run(TextMatcher::start, "ore"), TextMatcher::start);
}

// Every way to split every short text of a few letters into two pieces, neither holding a text
// alone: crosses finds a text across them exactly when the run over both does. The second set
// has more than 64 byte classes, whose bytes the first step's table leaves to the full run.
TEST(TextMatcher, CrossesFindsExactlyTheTextsThatRunFromOnePieceIntoTheNext) {
    std::vector<std::string> many{"ore", "he", "she", "hers", "abcdefg", "bcx"};
    // Each of these 64 texts brings a byte that no other text has; with q and the letters of the
    // first set, that makes more than 64 distinct bytes.
    for (int byte = 0x80; byte < 0x80 + 64; ++byte) many.push_back(std::string("q") + static_cast<char>(byte));
    many.push_back("\xC6\xC7o");
    const std::vector<std::string> sets[] = {{"ore", "he", "she", "hers", "abcdefg", "bcx"}, many};
    const std::string letters = "aboreshcx\xC6\xC7";
    for (const std::vector<std::string>& texts : sets) {
        const TextMatcher matcher(texts);
        std::vector<std::string> pieces{""};
        // The list grows while it is walked, shortest pieces first, and the walk stops at the
        // first piece of three letters. From 11 letters come 1 + 11 + 121 + 1331 = 1464 pieces.
        // Indexing stays valid when the vector reallocates, as iterators would not.
        for (std::size_t at = 0; at < pieces.size() && pieces[at].size() < 3; ++at) {
            for (const char c : letters) pieces.push_back(pieces[at] + c);
        }
        // No piece of three letters or fewer can split "abcdefg" in two, so this pair is added for
        // it.
        pieces.push_back("abcde");
        pieces.push_back("fg");
        int crossing = 0;
        for (const std::string& first : pieces) {
            const std::uint32_t state = matcher.run(TextMatcher::start, first);
            // At start no text is under way, so none can cross; at found the first piece already
            // holds one. Thus crosses is only asked about states in between.
            if (state == TextMatcher::start || state == TextMatcher::found) continue;
            for (const std::string& second : pieces) {
                if (matcher.run(TextMatcher::start, second) == TextMatcher::found) continue;
                const bool across = matcher.run(state, second) == TextMatcher::found;
                crossing += across;
                ASSERT_EQ(matcher.crosses(state, second), across) << first << "|" << second;
            }
        }
        // Without this floor the comparison could pass with nearly every pair answering no.
        EXPECT_GT(crossing, 1000);
    }
}

}  // namespace
}  // namespace keldo
