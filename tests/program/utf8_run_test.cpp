// A UTF-8 word list through the whole program: its page on a real terminal emulator, cell by cell
// (characters, widths, marks and colours), its output file and its plain text, which are UTF-8
// throughout; a code page 437 list beside it is shown and written as it always was.
#include <gtest/gtest.h>

#include <iconv.h>
#include <signal.h>

#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/headless_presenter.h"
#include "console/text_console.h"
#include "console/utf8_text.h"
#include "generator/alias.h"
#include "screens/selection_page.h"
#include "screens/title_screen.h"
#include "support/program_run.h"
#include "support/pty_terminal.h"
#include "support/scratch_dir.h"

namespace keldo {
namespace {

std::string repeated(std::string_view text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) result += text;
    return result;
}

// Lead words, tail words and plain ones: accented letters (precomposed, and an e with a combining
// acute), a wide CJK word, an emoji, a lead of 54 cells in 72 bytes and a tail of 32 wide
// characters (64 cells).
const std::string longInBytes = repeated("B\xC3\xA9n\xC3\xA9" "dicte", 6);
const std::string longInCells = repeated("\xE6\x9D\xB1\xE4\xBA\xAC\xE5\xA4\xA7\xE9\x98\xAA", 8);
const std::vector<std::string> utf8Words{
    "Caf\xC3\xA9*", "\xE6\x9D\xB1\xE4\xBA\xAC*", longInBytes + "*", "Jose\xCC\x81.", "\xF0\x9F\x98\x80Smile.",
    longInCells + ".", "Zo\xC3\xAB", "M\xC3\xBCller", "Ann",
};

std::string listOf(const std::vector<std::string>& words) {
    std::string list;
    for (const std::string& word : words) list += word + "\r\n";
    return list;
}

std::string utf8Header() {
    return "Output from KELDO v2.0, by Jorv Quembrix & Tobb Dallvek\r\n" + repeated("\xE2\x94\x80", 79) + " \r\n";
}

// Whether `bytes` pass the system's strict UTF-8 decoder.
bool decodesAsUtf8(const std::string& bytes) {
    iconv_t converter = iconv_open("UTF-32LE", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) return false;
    std::string in = bytes;
    std::string out(bytes.size() * 4 + 4, '\0');
    char* inAt = in.data();
    char* outAt = out.data();
    std::size_t inLeft = in.size(), outLeft = out.size();
    const std::size_t converted = iconv(converter, &inAt, &inLeft, &outAt, &outLeft);
    iconv_close(converter);
    return converted != static_cast<std::size_t>(-1) && inLeft == 0;
}

std::vector<std::string> firstPage(const std::vector<std::string>& words, int second) {
    const WordList list = WordList::fromWords(words);
    RandomSource random;
    seedFromClock(random, TimeOfDay{12, 34, second, 0});
    std::vector<std::string> aliases;
    for (int i = 0; i < pageSlots; ++i) aliases.push_back(composeAlias(list, random).text());
    return aliases;
}

// The first second of 12:34 whose first page holds every kind of line the test is about.
int secondWithEveryKind() {
    for (int second = 0; second < 60; ++second) {
        bool accented = false, wide = false, mark = false, emoji = false, bytesOnly = false, cells = false;
        for (const std::string& alias : firstPage(utf8Words, second)) {
            const std::size_t lineCells = 13 + cellCount(alias);
            accented = accented || alias.find("Caf\xC3\xA9") != std::string::npos;
            wide = wide || alias.rfind("\xE6\x9D\xB1\xE4\xBA\xAC ", 0) == 0;
            mark = mark || alias.find("\xCC\x81") != std::string::npos;
            emoji = emoji || alias.find("\xF0\x9F\x98\x80") != std::string::npos;
            bytesOnly = bytesOnly || (alias.size() > 66 && lineCells <= 80);
            cells = cells || cellCount(alias) > 66;
        }
        if (accented && wide && mark && emoji && bytesOnly && cells) return second;
    }
    return -1;
}

std::vector<std::string> clockAt(int second) {
    char time[16];
    std::snprintf(time, sizeof time, "12:34:%02d", second);
    return test::fixedClock(time);
}

ConsoleModel expectedScreen(const std::vector<std::string>& words, TextEncoding encoding, int second,
                            std::string_view listName = "KELDO.DAT") {
    HeadlessPresenter headless;
    TextConsole console{headless};
    console.setTextEncoding(encoding);
    const WordList list = WordList::fromWords(words);
    RandomSource random;
    SelectionPage page;
    paintTitleScreen(console, list.count(), "NAMES.TXT", listName);
    seedFromClock(random, TimeOfDay{12, 34, second, 0});
    fillPage(console, page, list, random);
    return console.model();
}

std::string describe(char32_t character, const std::u32string& marks, int width) {
    std::string text;
    char piece[16];
    std::snprintf(piece, sizeof piece, "U+%04X", static_cast<unsigned>(character));
    text += piece;
    for (char32_t mark : marks) {
        std::snprintf(piece, sizeof piece, "+U+%04X", static_cast<unsigned>(mark));
        text += piece;
    }
    return text + " width " + std::to_string(width);
}

// Every cell of the emulator's screen shows the model's character, marks and width in the
// model's colours.
void expectScreenShows(const test::PtyTerminal& terminal, const ConsoleModel& model) {
    int differences = 0;
    for (int row = 1; row <= screenRows; ++row) {
        for (int column = 1; column <= screenColumns; ++column) {
            const Cell& expected = model.cell(row, column);
            const test::TerminalCell shown = terminal.cell(row, column);
            std::u32string marks;
            for (char32_t mark : expected.marks) {
                if (mark != 0) marks += mark;
            }
            const char32_t character = expected.width == 0 ? 0
                                       : expected.character != 0 ? expected.character
                                                                 : cp437Glyph(expected.code);
            bool same = shown.character == character && shown.marks == marks && shown.width == expected.width;
            if (expected.width != 0) {
                same = same && shown.foregroundIndex == test::dosColourIndex[expected.colour & 15] &&
                       shown.backgroundIndex == test::dosColourIndex[(expected.colour >> 4) & 7];
            }
            if (!same && ++differences <= 8) {
                ADD_FAILURE() << "row " << row << ", column " << column << ": shows "
                              << describe(shown.character, shown.marks, shown.width) << " in "
                              << shown.foregroundIndex << " on " << shown.backgroundIndex << ", expected "
                              << describe(character, marks, expected.width) << " colour byte "
                              << int(expected.colour);
            }
        }
    }
    if (differences > 0) ADD_FAILURE() << differences << " cells differ; the screen:\n" << terminal.screenText();
}

class Utf8Run : public testing::Test {
protected:
    void SetUp() override {
        second_ = secondWithEveryKind();
        ASSERT_GE(second_, 0) << "no first page of 12:34 holds every kind of line";
        dir_.write("KELDO.DAT", listOf(utf8Words));
    }

    test::PtyOptions options() {
        test::PtyOptions options;
        options.argv = {test::keldoProgram().string()};
        options.workingDirectory = dir_.path();
        for (const std::string& entry : clockAt(second_)) {
            const std::size_t equals = entry.find('=');
            options.environment.emplace_back(entry.substr(0, equals), entry.substr(equals + 1));
        }
        return options;
    }

    static bool showsPage(const test::PtyTerminal& terminal) {
        return terminal.rowText(21).rfind("P ", 0) == 0 && terminal.rowText(24).find("<Esc> to exit") != std::string::npos;
    }

    int second_ = -1;
    test::ScratchDir dir_;
};

TEST_F(Utf8Run, ThePageCellByCell) {
    test::PtyTerminal terminal(options());
    ASSERT_TRUE(terminal.waitUntil(showsPage)) << terminal.screenText();
    const ConsoleModel model = expectedScreen(utf8Words, TextEncoding::utf8, second_);
    expectScreenShows(terminal, model);

    // A line longer than 66 in bytes only stays on its row; one longer in cells takes two rows,
    // its tail word starting the second in column 1.
    bool bytesOnlyOnOneRow = false, tailOnItsOwnRow = false;
    for (const std::string& alias : firstPage(utf8Words, second_)) {
        if (alias.size() <= 66 || cellCount(alias) > 66) continue;
        for (int row = 6; row <= 21; ++row) {
            const std::string text = terminal.rowText(row);
            bytesOnlyOnOneRow = bytesOnlyOnOneRow || text.find("            " + alias + " ") == 1;
        }
    }
    for (int row = 6; row <= 21; ++row) tailOnItsOwnRow = tailOnItsOwnRow || terminal.rowText(row).rfind(longInCells, 0) == 0;
    EXPECT_TRUE(bytesOnlyOnOneRow) << terminal.screenText();
    EXPECT_TRUE(tailOnItsOwnRow) << terminal.screenText();
    EXPECT_EQ(terminal.cell(22, 80).backgroundIndex, test::dosColourIndex[4]);

    terminal.send("z");
    terminal.pump(80);
    terminal.send("\x1b");
    const auto status = terminal.waitExit(10000);
    ASSERT_TRUE(status && status->exited && status->code == 0) << terminal.screenText();

    std::string records;
    for (const std::string& alias : firstPage(utf8Words, second_)) records += alias + "\r\n";
    const std::string file = dir_.read("NAMES.TXT");
    EXPECT_TRUE(decodesAsUtf8(file));
    EXPECT_EQ(file, utf8Header() + records);
}

TEST_F(Utf8Run, PlainTextIsUtf8Throughout) {
    std::vector<std::string> environment = clockAt(second_);
    environment.push_back("LC_ALL=C.UTF-8");
    const test::ProgramResult result = test::runKeldo(dir_.path(), {}, "a\x1b", environment);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(decodesAsUtf8(result.output));
    // The banner's glyphs as their characters, the words as they are.
    EXPECT_NE(result.output.find("\xE2\x96\x88 \xE2\x96\x84\xE2\x96\x88\xE2\x96\x80"), std::string::npos) << result.output;
    const std::vector<std::string> aliases = firstPage(utf8Words, second_);
    EXPECT_NE(result.output.find(aliases[15]), std::string::npos);
    EXPECT_EQ(dir_.read("NAMES.TXT"), utf8Header() + aliases[0] + "\r\n");
}

// A terminal whose locale is not UTF-8 gets what it can show: ASCII, line drawing, and '?' for
// each character beyond them (a wide one as '?' and a blank); the layout stays the model's.
TEST_F(Utf8Run, WithoutAUtf8LocaleCharactersFallBackToQuestionMarks) {
    test::PtyOptions plain = options();
    plain.locale = "C";
    test::PtyTerminal terminal(plain);
    ASSERT_TRUE(terminal.waitUntil(showsPage)) << terminal.screenText();
    const ConsoleModel model = expectedScreen(utf8Words, TextEncoding::utf8, second_);
    for (int row = 6; row <= 21; ++row) {
        for (int column = 1; column <= screenColumns; ++column) {
            const Cell& expected = model.cell(row, column);
            const char32_t shown = terminal.cell(row, column).character;
            SCOPED_TRACE(testing::Message() << "row " << row << ", column " << column << "\n" << terminal.screenText());
            if (expected.width == 0) {
                ASSERT_EQ(shown, U' ');
            } else if (expected.character != 0) {
                ASSERT_EQ(shown, U'?');
            } else {
                ASSERT_EQ(shown, char32_t(expected.code));
            }
        }
    }
    terminal.kill(SIGTERM);
    terminal.waitExit();
}

// Plain text on a terminal curses cannot drive: a UTF-8 list's words go out as UTF-8, but a
// control character of two bytes (here the C1 CSI, C2h 9Bh) as U+FFFD, never as a control.
TEST_F(Utf8Run, OnATerminalCursesCannotDriveNoControlCharacterOfAWordGoesOut) {
    dir_.write("KELDO.DAT", "\xC2\x9B" "31mRed\x1b[2J\r\nZo\xC3\xAB\r\n\xE6\x9D\xB1\xE4\xBA\xAC\r\n");
    test::PtyOptions unknown = options();
    unknown.term = "no-such-terminal";
    test::PtyTerminal terminal(unknown);
    ASSERT_TRUE(terminal.waitUntil([](const test::PtyTerminal& t) {
        return t.rawOutput().find("P            ") != std::string::npos;
    })) << terminal.screenText();
    terminal.send("\x1b");
    ASSERT_TRUE(terminal.waitExit(10000));
    const std::string& output = terminal.rawOutput();
    EXPECT_TRUE(decodesAsUtf8(output));
    EXPECT_NE(output.find("\xEF\xBF\xBD" "31mRed\xE2\x86\x90[2J"), std::string::npos) << "shown, made harmless";
    EXPECT_NE(output.find("Zo\xC3\xAB"), std::string::npos);
    EXPECT_EQ(output.find('\x1b'), std::string::npos);
    EXPECT_EQ(output.find("\xC2\x9B"), std::string::npos);
}

// A list with code page 437 letters (82h e acute, 94h o diaeresis) is not UTF-8: its screen, file
// and plain text keep the bytes as ever.
TEST_F(Utf8Run, ACodePage437ListIsShownAndWrittenAsEver) {
    const std::vector<std::string> cp437Words{"Caf\x82*", "Zo\x89", "L\x94we.", "Ann", "Bob*", "Lee."};
    dir_.write("KELDO.DAT", listOf(cp437Words));
    {
        test::PtyTerminal terminal(options());
        ASSERT_TRUE(terminal.waitUntil(showsPage)) << terminal.screenText();
        expectScreenShows(terminal, expectedScreen(cp437Words, TextEncoding::cp437, second_));
        terminal.send("a");
        terminal.pump(80);
        terminal.send("\x1b");
        ASSERT_TRUE(terminal.waitExit(10000));
    }
    const std::string header = "Output from KELDO v2.0, by Jorv Quembrix & Tobb Dallvek\r\n" + std::string(79, '\xC4') + " \r\n";
    EXPECT_EQ(dir_.read("NAMES.TXT"), header + firstPage(cp437Words, second_)[0] + "\r\n");

    const test::ProgramResult result = test::runKeldo(dir_.path(), {}, "\x1b", clockAt(second_));
    EXPECT_NE(result.output.find(std::string(1, '\xDB')), std::string::npos) << "the banner's CP437 bytes";
    EXPECT_NE(result.output.find(firstPage(cp437Words, second_)[15]), std::string::npos);
}

// Lists the user names as ISO 8859-1 or code page 1252: their letters shown as themselves, in the
// page's colours; the C1 controls of ISO 8859-1 and the bytes code page 1252 leaves undefined as
// U+FFFD, never as controls; the output file and --count in UTF-8, with a UTF-8 list's rule line.
TEST_F(Utf8Run, Latin1AndCp1252ListsAreShownAndWrittenAsTheirCharacters) {
    const struct {
        const char* encoding;
        std::vector<std::string> bytes;  // as the list file holds them
        std::vector<std::string> held;   // their characters as UTF-8
    } cases[] = {
        {"latin1",
         {"Caf\xE9*", "Fa\xE7" "ade.", "Na\xEF" "ve", "\xC5" "sa", "M\xFC" "ller", "x\x85y", "\x9B" "31m"},
         {"Caf\xC3\xA9*", "Fa\xC3\xA7" "ade.", "Na\xC3\xAFve", "\xC3\x85sa", "M\xC3\xBCller", "x\xC2\x85y",
          "\xC2\x9B" "31m"}},
        {"cp1252",
         {"\x80" "uro*", "\x93" "Quoted\x94.", "Se\xF1" "or", "x\x81y", "\x8A" "x", "\x9D" "z", "\x9B" "31m"},
         {"\xE2\x82\xAC" "uro*", "\xE2\x80\x9CQuoted\xE2\x80\x9D.", "Se\xC3\xB1or", "x\xC2\x81y", "\xC5\xA0x",
          "\xC2\x9D" "z", "\xE2\x80\xBA" "31m"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding);
        dir_.write("list.txt", listOf(c.bytes));
        std::filesystem::remove(dir_ / "NAMES.TXT");
        test::PtyOptions run = options();
        run.argv.insert(run.argv.end(), {"--list", "list.txt", std::string("--encoding=") + c.encoding});
        test::PtyTerminal terminal(run);
        ASSERT_TRUE(terminal.waitUntil(showsPage)) << terminal.screenText();
        expectScreenShows(terminal, expectedScreen(c.held, TextEncoding::utf8, second_, "list.txt"));
        for (int row = 6; row <= 21; ++row) {
            for (int column = 1; column <= screenColumns; ++column) {
                const char32_t shown = terminal.cell(row, column).character;
                ASSERT_FALSE(shown >= 0x80 && shown <= 0x9F) << "a C1 control on row " << row;
            }
        }
        for (char c1 = '\x80'; c1 <= '\x9F'; ++c1) {
            ASSERT_EQ(terminal.rawOutput().find(std::string("\xC2") + c1), std::string::npos)
                << "the C1 control " << int(static_cast<unsigned char>(c1)) << " went out";
        }
        terminal.send("z");
        terminal.pump(80);
        terminal.send("\x1b");
        const auto status = terminal.waitExit(10000);
        ASSERT_TRUE(status && status->exited && status->code == 0) << terminal.screenText();

        std::string records;
        for (const std::string& alias : firstPage(c.held, second_)) records += alias + "\r\n";
        const std::string file = dir_.read("NAMES.TXT");
        EXPECT_TRUE(decodesAsUtf8(file));
        EXPECT_EQ(file, utf8Header() + records);

        // --count writes the same characters as UTF-8, into a pipe as they are.
        const test::ProgramResult count = test::runKeldo(
            dir_.path(), {"-n", "16", "--list", "list.txt", std::string("--encoding=") + c.encoding}, "", clockAt(second_));
        EXPECT_EQ(count.exitCode, 0) << count.errors;
        std::string lines;
        for (const std::string& alias : firstPage(c.held, second_)) lines += alias + "\n";
        EXPECT_EQ(count.output, lines);
    }
}

}  // namespace
}  // namespace keldo
