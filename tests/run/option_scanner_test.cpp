// The command-line scanner on options of its own: how getopt_long reads each argument vector.
#include "run/option_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace keldo {
namespace {

// Scans argument vectors with scanArguments against this one table and compares each result,
// flattened to a single string, with the string expected. Each test goes through scanned, which
// makes the scan, and described, which uses an option's index to look its name up here again, so
// both must use the same table. The names overlap: "ban" begins both banana and bandana, and
// cherry is itself the beginning of cherrypie. The shortened, ambiguous and exact-match cases rest
// on that.
constexpr OptionSpelling spellings[] = {
    {'a', "apple", false, false},
    {'b', "banana", true, false},
    {0, "bandana", false, false},
    {'c', "cherry", true, false},
    {0, "cherrypie", false, false},
    {'q', "quit", false, true},
};

// A scan as one line: each option found (name=value for one with a value), then "|" and the
// words in brackets, then "!" and the refusal, or "." when an option ended the scan.
std::string described(const Scan& scan) {
    std::string text;
    for (const ScannedOption& option : scan.options) {
        text += std::string(spellings[option.index].longName);
        // The table decides whether "=" is written, not the value, so an empty value still shows:
        // "-b" with "" gives "banana=".
        if (spellings[option.index].takesValue) text += "=" + std::string(option.value);
        text += ' ';
    }
    text += '|';
    // The brackets keep an empty word visible and neighbouring words apart: "-" and "" give
    // "[-][]".
    for (const std::string_view word : scan.words) text += "[" + std::string(word) + "]";
    if (!scan.refusal.empty()) text += " ! " + scan.refusal;
    if (scan.ended) text += " .";
    return text;
}

std::string scanned(const std::vector<std::string_view>& arguments, bool posixlyCorrect = false) {
    return described(scanArguments(arguments, spellings, posixlyCorrect));
}

TEST(OptionScanner, FindsOptionsValuesAndWordsAsGetoptLong) {
    struct Case {
        std::vector<std::string_view> arguments;
        std::string scan;
    };
    // In a cluster, a letter that takes a value swallows the rest: "-abx" is apple, then banana
    // with "x", while "-ba" is banana with "a". With nothing left, the next argument is the value,
    // even "-a" or "--". "--cherry" is an exact name, so cherrypie does not make it ambiguous.
    const Case cases[] = {
        {{}, "|"},
        {{"-a"}, "apple |"},
        {{"-aa"}, "apple apple |"},
        {{"-abx"}, "apple banana=x |"},
        {{"-ab", "x"}, "apple banana=x |"},
        {{"-ba"}, "banana=a |"},
        {{"-b", "-a"}, "banana=-a |"},
        {{"-b", "--"}, "banana=-- |"},
        {{"-b", ""}, "banana= |"},
        {{"--apple"}, "apple |"},
        {{"--app"}, "apple |"},
        {{"--a"}, "apple |"},
        {{"--banana=x=y"}, "banana=x=y |"},
        {{"--banan=", "w"}, "banana= |[w]"},
        {{"--banana", "-a"}, "banana=-a |"},
        {{"--band"}, "bandana |"},
        {{"--cherry", "x"}, "cherry=x |"},
        {{"--cherryp"}, "cherrypie |"},
        // Words wherever they stand, "-" and "" among them, and all after "--".
        {{"w1", "-a", "w2"}, "apple |[w1][w2]"},
        {{"-", "", "-a"}, "apple |[-][]"},
        {{"-a", "--", "-a", "--", "w"}, "apple |[-a][--][w]"},
        {{"w", "--", "-a"}, "|[w][-a]"},
        {{"--"}, "|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        EXPECT_EQ(scanned(c.arguments), c.scan);
    }
}

// A value is not a word: in "-b w -a" the scan goes on to "-a". A "--" met before the first word
// is dropped, one after it is kept as a word.
TEST(OptionScanner, PosixlyCorrectEndsTheOptionsAtTheFirstWord) {
    EXPECT_EQ(scanned({"-a", "w1", "-a", "w2"}, true), "apple |[w1][-a][w2]");
    EXPECT_EQ(scanned({"-", "-a"}, true), "|[-][-a]");
    EXPECT_EQ(scanned({"-b", "w", "-a", "--", "x"}, true), "banana=w apple |[x]");
    EXPECT_EQ(scanned({"w", "--", "x"}, true), "|[w][--][x]");
}

// Nothing after quit is read, so neither "--bogus" nor the "z" of "-aqz" is refused. As the value
// of "-b", "-q" ends nothing.
TEST(OptionScanner, AnOptionThatEndsTheScanIsTheLastReadWhereItStands) {
    EXPECT_EQ(scanned({"-q", "--bogus"}), "quit | .");
    EXPECT_EQ(scanned({"-aqz"}), "apple quit | .");
    EXPECT_EQ(scanned({"w", "--qu", "-z", "x"}), "quit |[w] .");
    EXPECT_EQ(scanned({"--bogus", "-q"}), "| ! unrecognized option '--bogus'");
    EXPECT_EQ(scanned({"-b", "-q"}), "banana=-q |");
}

// What cannot be read, in getopt's words, after the options found before it.
TEST(OptionScanner, RefusesWhatItCannotReadInGetoptsWords) {
    struct Case {
        std::vector<std::string_view> arguments;
        std::string scan;
    };
    // An unknown or ambiguous name is quoted as typed, with its "=1"; once the option is known,
    // its full name is given, so "--app=1" is refused as '--apple'.
    const Case cases[] = {
        {{"--bogus"}, "| ! unrecognized option '--bogus'"},
        {{"--bogus=1"}, "| ! unrecognized option '--bogus=1'"},
        {{"--=1"}, "| ! unrecognized option '--=1'"},
        {{"--apples"}, "| ! unrecognized option '--apples'"},
        {{"--ban"}, "| ! option '--ban' is ambiguous; possibilities: '--banana' '--bandana'"},
        {{"--cherr=1"}, "| ! option '--cherr=1' is ambiguous; possibilities: '--cherry' '--cherrypie'"},
        {{"--app=1"}, "| ! option '--apple' doesn't allow an argument"},
        {{"--apple="}, "| ! option '--apple' doesn't allow an argument"},
        {{"--banana"}, "| ! option '--banana' requires an argument"},
        {{"-a", "--bana"}, "apple | ! option '--banana' requires an argument"},
        {{"-z"}, "| ! invalid option -- 'z'"},
        {{"-az", "-a"}, "apple | ! invalid option -- 'z'"},
        {{"-ab"}, "apple | ! option requires an argument -- 'b'"},
        {{"w", "-a", "-'", "-a"}, "apple |[w] ! invalid option -- \"'\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        EXPECT_EQ(scanned(c.arguments), c.scan);
    }
}

}  // namespace
}  // namespace keldo
