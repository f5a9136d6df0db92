#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>

#include "console/cp437.h"
#include "console/headless_presenter.h"
#include "console/text_console.h"
#include "console/utf8_text.h"
#include "screens/title_screen.h"
#include "support/screen_dump.h"

namespace keldo {
namespace {

constexpr std::uint8_t blackOnCyan = 0x30, yellowOnCyan = 0x3E, redOnCyan = 0x34, blackOnRed = 0x40,
                       whiteOnBlue = 0x1F;

std::string text(const ConsoleModel& model, int row, int first, int last) {
    std::string result;
    for (int column = first; column <= last; ++column) result += static_cast<char>(model.cell(row, column).code);
    return result;
}

// Every cell of row `row`, columns first..last, holds `code` in `colour`.
void expectRun(const ConsoleModel& model, int row, int first, int last, std::uint8_t code, std::uint8_t colour) {
    for (int column = first; column <= last; ++column) {
        ASSERT_EQ(model.cell(row, column), (Cell{code, colour})) << "row " << row << ", column " << column;
    }
}

// Columns first..last of `row` hold `expected` in `colour`.
void expectText(const ConsoleModel& model, int row, int first, std::string_view expected, std::uint8_t colour) {
    const int last = first + static_cast<int>(expected.size()) - 1;
    EXPECT_EQ(text(model, row, first, last), expected) << "row " << row;
    for (int column = first; column <= last; ++column) {
        ASSERT_EQ(model.cell(row, column).colour, colour) << "row " << row << ", column " << column;
    }
}

struct TitleCase {
    std::string label;  // the case's name in the test list
    std::int32_t wordCount;
    std::string name;
    std::string countItem;
    std::string shown;  // the name as row 4 shows it
};

// A failure (and the test list) shows the case by its fields, not by its bytes; a long name by
// its start and length.
void PrintTo(const TitleCase& c, std::ostream* out) {
    *out << c.wordCount << " words, output ";
    if (c.name.size() <= 24) {
        *out << '"' << c.name << '"';
    } else {
        *out << '"' << c.name.substr(0, 8) << "...\" (" << c.name.size() << " characters)";
    }
}

class TitleScreen : public testing::TestWithParam<TitleCase> {};

TEST_P(TitleScreen, MatchesTheFinishedScreenTable) {
    const TitleCase& c = GetParam();
    HeadlessPresenter headless;
    TextConsole console{headless};
    paintTitleScreen(console, c.wordCount, c.name);
    const ConsoleModel& model = console.model();

    expectRun(model, 1, 1, 80, ' ', blackOnCyan);
    for (int row = 2; row <= 4; ++row) {
        expectRun(model, row, 1, 2, ' ', yellowOnCyan);
        for (int column = 3; column <= 31; ++column) {
            const Cell& cell = model.cell(row, column);
            ASSERT_EQ(cell.colour, yellowOnCyan) << row << "," << column;
            ASSERT_TRUE(std::set<int>({32, 219, 220, 223}).count(cell.code)) << row << "," << column;
        }
        for (int gap : {8, 14, 20, 26}) EXPECT_EQ(model.cell(row, gap).code, ' ') << row << "," << gap;
    }

    expectText(model, 2, 32, "  Random Alias Generator, by Jorv & Tobb", blackOnCyan);
    expectRun(model, 2, 72, 80, ' ', blackOnCyan);

    const std::string countLine = "  There are" + c.countItem + "words in the KELDO.DAT file.";
    expectText(model, 3, 32, countLine, redOnCyan);
    expectRun(model, 3, 32 + static_cast<int>(countLine.size()), 80, ' ', blackOnCyan);

    const std::string outputLine = "  Output is being written to " + c.shown;
    expectText(model, 4, 32, outputLine, redOnCyan);
    expectRun(model, 4, 32 + static_cast<int>(outputLine.size()), 80, ' ', blackOnCyan);

    expectRun(model, 5, 1, 80, ' ', blackOnRed);
    for (int row = 6; row <= 22; ++row) expectRun(model, row, 1, 80, ' ', whiteOnBlue);
    expectText(model, 23, 1,
               "   PRESS <A-P> to send selection to file, <Z> to send all selections to file,", blackOnCyan);
    expectRun(model, 23, 78, 80, ' ', blackOnCyan);
    expectText(model, 24, 1, "                 <Esc> to exit, or any other key for more selections.",
               blackOnCyan);
    expectRun(model, 24, 70, 80, ' ', blackOnCyan);
    expectRun(model, 25, 1, 80, ' ', blackOnCyan);

    // What the selection page starts from.
    EXPECT_EQ(model.viewportTop(), 6);
    EXPECT_EQ(model.viewportBottom(), 22);
    EXPECT_EQ(model.colour(), whiteOnBlue);
    EXPECT_EQ(model.cursorRow(), 6);
    EXPECT_EQ(model.cursorColumn(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    NamesAndCounts, TitleScreen,
    testing::Values(TitleCase{"FourDigitCount", 1234, "NAMES.TXT", " 1234 ", "NAMES.TXT"},
                    TitleCase{"NoWords", 0, "OUT.TXT", " 0 ", "OUT.TXT"},
                    TitleCase{"MostWords", 16383, "NAMES.TXT", " 16383 ", "NAMES.TXT"},
                    TitleCase{"ALongList", 104334, "NAMES.TXT", " 104334 ", "NAMES.TXT"},
                    TitleCase{"TheLongestList", 16777215, "NAMES.TXT", " 16777215 ", "NAMES.TXT"},
                    TitleCase{"NegativeCount", -5, "NAMES.TXT", "-5 ", "NAMES.TXT"},
                    TitleCase{"NameEndsInColumn80", 10, "ABCDEFGHIJKLMNOPQRST", " 10 ", "ABCDEFGHIJKLMNOPQRST"},
                    TitleCase{"NameOfTwentyOneIsCut", 10, "ABCDEFGHIJKLMNOPQRSTU", " 10 ", "ABCDEFGHI...NOPQRSTU"},
                    TitleCase{"NameOfAHundredIsCut", 10, std::string(100, 'N'), " 10 ",
                              std::string(9, 'N') + "..." + std::string(8, 'N')},
                    TitleCase{"NameWithTrailingBlanks", 10, "OUT.TXT  ", " 10 ", "OUT.TXT  "}),
    [](const testing::TestParamInfo<TitleCase>& info) { return info.param.label; });

TEST(TitleScreenGolden, DefaultName) {
    HeadlessPresenter headless;
    TextConsole console{headless};
    paintTitleScreen(console, 310, "NAMES.TXT");
    test::expectScreenMatchesGolden(console.model(), "screens/golden/title-default.screen");
}

TEST(TitleScreenGolden, TwentyCharacterName) {
    HeadlessPresenter headless;
    TextConsole console{headless};
    paintTitleScreen(console, 10, "PARTY-ALIASES-20.TXT");
    test::expectScreenMatchesGolden(console.model(), "screens/golden/title-20-characters.screen");
}

// For a UTF-8 list the title's texts count cells: an output file name of 18 cells in 26 bytes
// stands beside its label, and the list name is cut to whole characters that fit.
TEST(TitleScreenUtf8, TextsCountCells) {
    HeadlessPresenter headless;
    TextConsole console{headless};
    console.setTextEncoding(TextEncoding::utf8);
    // "ÜBERSICHT-東京.TXT" and "東京の言葉リスト.txt" (eight wide characters, then ".txt").
    paintTitleScreen(console, 10, "\xC3\x9C" "BERSICHT-\xE6\x9D\xB1\xE4\xBA\xAC.TXT",
                     "\xE6\x9D\xB1\xE4\xBA\xAC\xE3\x81\xAE\xE8\xA8\x80\xE8\x91\x89\xE3\x83\xAA\xE3\x82\xB9"
                     "\xE3\x83\x88.txt");
    const ConsoleModel& model = console.model();
    EXPECT_EQ(model.cell(4, 61).character, U'\u00DC');
    EXPECT_EQ(model.cell(4, 71).character, U'東');
    EXPECT_EQ(model.cell(4, 78).code, 'T');
    EXPECT_EQ(model.cell(4, 78).colour, redOnCyan);
    // " 10 " from column 43, "words in the " to column 59, then 15 cells of room for the name's
    // 20: its start, "..." and its end with the extension, whole characters, and " file." right
    // after them.
    EXPECT_EQ(model.cell(3, 60).character, U'東');
    EXPECT_EQ(model.cell(3, 64).character, U'の');
    EXPECT_EQ(model.cell(3, 65).width, 0);
    EXPECT_EQ(text(model, 3, 66, 68), "...");
    EXPECT_EQ(model.cell(3, 69).character, U'ト');
    EXPECT_EQ(text(model, 3, 71, 80), ".txt file.");
    EXPECT_EQ(text(model, 5, 1, 80), std::string(80, ' '));
    EXPECT_EQ(model.cell(5, 1).colour, blackOnRed);
}

// Row `row`, columns first..last, as the user sees it, in UTF-8: each cell's character with its
// marks, or its code's glyph; the right half of a wide character adds nothing.
std::string shownText(const ConsoleModel& model, int row, int first, int last) {
    std::string result;
    for (int column = first; column <= last; ++column) {
        const Cell& cell = model.cell(row, column);
        if (cell.width == 0) continue;
        appendUtf8(result, cell.character != 0 ? cell.character : cp437Glyph(cell.code));
        for (const char32_t mark : cell.marks) {
            if (mark != 0) appendUtf8(result, mark);
        }
    }
    return result;
}

struct OutputNameCase {
    const char* what;
    TextEncoding listEncoding;
    NameShownOn shownOn;
    std::string name;   // the file as found
    std::string shown;  // from column 61, in UTF-8, as the user sees it
};

// The output file's name stands in columns 61 to 80 in red on cyan, shortened to fit there, read
// as its terminal shows it, and the list's reading is back after it.
TEST(TitleScreenOutputName, StandsInItsTwentyColumnsAsItsTerminalShowsIt) {
    using enum NameShownOn;
    constexpr TextEncoding cp437 = TextEncoding::cp437, utf8 = TextEncoding::utf8;
    const OutputNameCase cases[] = {
        {"a folder in its case on the disk", cp437, unicodeTerminal, "Picks/out.txt", "Picks/out.txt"},
        {"a device", cp437, unicodeTerminal, "SCRN:", "SCRN:"},
        // Forty characters: the start of the path, the mark, the last part whole after its slash.
        {"forty characters", cp437, unicodeTerminal, "party-night/2026/december/MY-ALIASES.TXT",
         "part\u2026/MY-ALIASES.TXT"},
        {"forty characters, no Unicode", cp437, listText, "party-night/2026/december/MY-ALIASES.TXT",
         "pa.../MY-ALIASES.TXT"},
        {"forty characters of a UTF-8 list, no Unicode", utf8, listText, "party-night/2026/december/MY-ALIASES.TXT",
         "pa.../MY-ALIASES.TXT"},
        {"an absolute path", cp437, unicodeTerminal, "/tmp/keldo/party-night/2026/SMALL.TXT", "/tmp/keld\u2026/SMALL.TXT"},
        // A last part of 18 columns leaves the mark and its slash; one of 19 the mark alone.
        {"a last part of 18", cp437, unicodeTerminal, "folder/ABCDEFGHIJKLMN.TXT", "\u2026/ABCDEFGHIJKLMN.TXT"},
        {"a last part of 19", cp437, unicodeTerminal, "folder/ABCDEFGHIJKLMNO.TXT", "\u2026ABCDEFGHIJKLMNO.TXT"},
        // Longer, the last part is cut in the middle: its start, the mark, its end with the extension.
        {"a last part of 20", cp437, unicodeTerminal, "folder/ABCDEFGHIJKLMNOP.TXT", "ABCDEFGHIJ\u2026LMNOP.TXT"},
        {"a last part of 34", cp437, unicodeTerminal, "folder/A-VERY-LONG-NAME-FOR-THE-PARTY.TXT",
         "A-VERY-LON\u2026PARTY.TXT"},
        {"a last part of 34, no Unicode", cp437, listText, "folder/A-VERY-LONG-NAME-FOR-THE-PARTY.TXT",
         "A-VERY-LO...ARTY.TXT"},
        {"a name of 21 without a folder", cp437, unicodeTerminal, "ABCDEFGHIJKLMNOPQRSTU", "ABCDEFGHIJ\u2026MNOPQRSTU"},
        {"an extension wider than half", cp437, unicodeTerminal, "PARTY-ALIASES-OF-TONIGHT.ALIASLIST",
         "PARTY-ALI\u2026.ALIASLIST"},
        {"an extension too wide to keep", cp437, unicodeTerminal, "A-NAME.WITH-A-VERY-LONG-EXTENSION",
         "A-NAME.WIT\u2026EXTENSION"},
        // The bytes of a UTF-8 name: its characters on a Unicode terminal whatever the list, the
        // list's glyphs of its bytes elsewhere.
        {"a UTF-8 name on a code page 437 list", cp437, unicodeTerminal, "\xC3\xA9VIL \xE2\x9C\x93 NAME.TXT",
         "\u00E9VIL \u2713 NAME.TXT"},
        {"a UTF-8 name on a code page 437 list, no Unicode", cp437, listText,
         "\xC3\xA9VIL \xE2\x9C\x93 NAME.TXT", "\u251C\u2310VIL \u0393\u00A3\u00F4 NAME.TXT"},
        {"a UTF-8 name on a UTF-8 list", utf8, unicodeTerminal, "\xC3\xA9VIL \xE2\x9C\x93 NAME.TXT",
         "\u00E9VIL \u2713 NAME.TXT"},
        {"a byte that begins no character", cp437, unicodeTerminal, "CAF\xE9.TXT", "CAF\u0398.TXT"},
        // Wide characters count two columns and are never halved; a mark stays with its letter.
        {"wide characters", cp437, unicodeTerminal,
         "\xE6\x9D\xB1\xE4\xBA\xAC\xE5\xA4\xA7\xE9\x98\xAA\xE5\x90\x8D\xE5\x8F\xA4\xE5\xB1\x8B"
         "\xE6\x9C\xAD\xE5\xB9\x8C\xE7\xA6\x8F\xE5\xB2\xA1.TXT",
         "\u6771\u4EAC\u5927\u962A\u540D\u2026\u798F\u5CA1.TXT"},
        {"wide characters of a UTF-8 list, no Unicode", utf8, listText,
         "\xE6\x9D\xB1\xE4\xBA\xAC\xE5\xA4\xA7\xE9\x98\xAA\xE5\x90\x8D\xE5\x8F\xA4\xE5\xB1\x8B"
         "\xE6\x9C\xAD\xE5\xB9\x8C\xE7\xA6\x8F\xE5\xB2\xA1.TXT",
         "\u6771\u4EAC\u5927\u962A...\u798F\u5CA1.TXT"},
        {"a mark where the end begins", cp437, unicodeTerminal, "0123456789-ABCDE\xCC\x81" "ABCDE.txt",
         "0123456789\u2026ABCDE.txt"},
        {"a mark where the start ends", cp437, unicodeTerminal, "012345678e\xCC\x81-XYZ-ABCDE.txt",
         "012345678e\u0301\u2026ABCDE.txt"},
    };
    for (const OutputNameCase& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessPresenter headless;
        TextConsole console{headless};
        console.setTextEncoding(c.listEncoding);
        paintTitleScreen(console, 10, c.name, "KELDO.DAT", c.shownOn);
        const ConsoleModel& model = console.model();
        EXPECT_EQ(shownText(model, 4, 61, 80), c.shown + std::string(80 - 60 - cellCount(c.shown), ' '));
        int column = 61;
        while (column <= 80 && model.cell(4, column).colour == redOnCyan) ++column;
        EXPECT_EQ(column - 61, static_cast<int>(cellCount(c.shown))) << "the name's cells in red on cyan";
        expectRun(model, 4, column, 80, ' ', blackOnCyan);
        expectRun(model, 5, 1, 80, ' ', blackOnRed);
        EXPECT_EQ(model.textEncoding(), c.listEncoding);
    }
}

// The eight digits of the largest list leave nine cells for the list's name: KELDO.DAT fits, and
// the line's " file." ends in column 80. A longer name is shortened as the output file's is, with
// its mark: "…" where the terminal shows Unicode, written so on a list of code page 437 too, else
// "...".
TEST(TitleScreenCount, TheLargestLeavesRoomForKeldoDat) {
    using enum NameShownOn;
    struct Case {
        const char* listName;
        NameShownOn shownOn;
        TextEncoding listEncoding;
        std::string shown;  // in UTF-8, as the user sees it
    };
    const Case cases[] = {
        {"KELDO.DAT", listText, TextEncoding::cp437, "KELDO.DAT"},
        {"KELDO.DAT", unicodeTerminal, TextEncoding::cp437, "KELDO.DAT"},
        {"dictionary.txt", listText, TextEncoding::cp437, "di....txt"},
        {"dictionary.txt", unicodeTerminal, TextEncoding::cp437, "dict\u2026.txt"},
        {"dictionary.txt", unicodeTerminal, TextEncoding::utf8, "dict\u2026.txt"},
        {"a-very-long-list-name-for-words.txt", unicodeTerminal, TextEncoding::cp437, "a-ve\u2026.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.listName << (c.shownOn == unicodeTerminal ? ", Unicode" : ", no Unicode"));
        HeadlessPresenter headless;
        TextConsole console{headless};
        console.setTextEncoding(c.listEncoding);
        paintTitleScreen(console, 16777215, "NAMES.TXT", c.listName, c.shownOn);
        const ConsoleModel& model = console.model();
        EXPECT_EQ(shownText(model, 3, 32, 80), "  There are 16777215 words in the " + c.shown + " file.");
        EXPECT_EQ(model.textEncoding(), c.listEncoding);
    }
}

}  // namespace
}  // namespace keldo
