// The whole program in a pseudo-terminal, read back through a real terminal emulator: the screens
// as a user sees them, cell by cell, the output file a session of keys leaves, and every end of a
// run handing the terminal back as it was.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>

#include <filesystem>
#include <chrono>
#include <fstream>
#include <thread>
#include <string>
#include <vector>

#include "console/headless_presenter.h"
#include "console/text_console.h"
#include "generator/alias.h"
#include "screens/selection_page.h"
#include "screens/title_screen.h"
#include "support/child_process.h"
#include "support/program_run.h"
#include "support/pty_terminal.h"
#include "support/scratch_dir.h"
#include "support/worked_list.h"

namespace keldo {
namespace {

const std::string header = "Output from KELDO v2.0, by Jorv Quembrix & Tobb Dallvek\r\n" + std::string(79, '\xC4') + " \r\n";

char32_t glyphOf(std::uint8_t code) {
    switch (code) {
    case 219: return U'\u2588';
    case 220: return U'\u2584';
    case 223: return U'\u2580';
    default: return code;
    }
}

// The aliases of the first `pages` pages of the ten-word list started at 12:34:56.
std::vector<std::string> pagesAt123456(int pages) {
    const WordList words = WordList::fromWords(tenWords);
    RandomSource random;
    seedFromClock(random, TimeOfDay{12, 34, 56, 0});
    std::vector<std::string> aliases;
    for (int i = 0; i < pages * pageSlots; ++i) aliases.push_back(composeAlias(words, random).text());
    return aliases;
}

// A row of the emulator's screen text holding `text`.
std::string padded(std::string text) {
    text.resize(screenColumns, ' ');
    return text;
}

// The rows of the emulator's screen text that a line of `text` fills, wrapped at the last column.
std::string paddedRows(std::string_view text) {
    std::string rows;
    do {
        if (!rows.empty()) rows += '\n';
        rows += padded(std::string(text.substr(0, screenColumns)));
        text.remove_prefix(std::min<std::size_t>(text.size(), screenColumns));
    } while (!text.empty());
    return rows;
}

// The screen the run should show: the title and the first page, drawn in a headless console.
ConsoleModel expectedFirstScreen(std::string_view outputFileName) {
    HeadlessPresenter headless;
    TextConsole console{headless};
    const WordList words = WordList::fromWords(tenWords);
    RandomSource random;
    SelectionPage page;
    paintTitleScreen(console, words.count(), outputFileName);
    seedFromClock(random, TimeOfDay{12, 34, 56, 0});
    fillPage(console, page, words, random);
    return console.model();
}

// Every cell of the emulator's screen shows the model's glyph in the model's colours.
void expectScreenShows(const test::PtyTerminal& terminal, const ConsoleModel& model) {
    int differences = 0;
    for (int row = 1; row <= screenRows; ++row) {
        for (int column = 1; column <= screenColumns; ++column) {
            const Cell& expected = model.cell(row, column);
            const test::TerminalCell shown = terminal.cell(row, column);
            const int foreground = test::dosColourIndex[expected.colour & 15];
            const int background = test::dosColourIndex[(expected.colour >> 4) & 7];
            const bool same = shown.character == glyphOf(expected.code) && shown.foregroundIndex == foreground &&
                              shown.backgroundIndex == background && shown.blink == ((expected.colour & 0x80) != 0);
            if (!same && ++differences <= 5) {
                ADD_FAILURE() << "row " << row << ", column " << column << ": shows U+" << std::hex
                              << static_cast<unsigned>(shown.character) << std::dec << " in "
                              << shown.foregroundIndex << " on " << shown.backgroundIndex << ", expected code "
                              << int(expected.code) << " in " << foreground << " on " << background;
            }
        }
    }
    if (differences > 0) ADD_FAILURE() << differences << " cells differ; the screen:\n" << terminal.screenText();
}

// The first page is up, and the screen below it, which curses draws after it.
bool showsFirstPage(const test::PtyTerminal& terminal) {
    return terminal.rowText(21).rfind("P            Iron Wolf", 0) == 0 &&
           terminal.rowText(24).find("<Esc> to exit") != std::string::npos;
}

// The prompt after a run error's report is up.
bool showsExitPrompt(const test::PtyTerminal& terminal) {
    return terminal.screenText().find("Hit any key to return to system") != std::string::npos;
}

// The terminal as the run found it: its modes, the normal screen, the cursor shown.
void expectHandedBack(const test::PtyTerminal& terminal) {
    EXPECT_TRUE(test::sameModes(terminal.modes(), terminal.initialModes()))
        << "before: " << test::describeModes(terminal.initialModes())
        << "\nafter: " << test::describeModes(terminal.modes());
    EXPECT_FALSE(terminal.altScreen());
    EXPECT_TRUE(terminal.cursorVisible());
}

class TerminalRun : public testing::Test {
protected:
    TerminalRun() { dir_.write("KELDO.DAT", tenWordList); }

    test::PtyOptions options(const std::vector<std::string>& arguments, std::string term = "xterm-256color") {
        test::PtyOptions options;
        options.argv = {test::keldoProgram().string()};
        options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
        options.workingDirectory = dir_.path();
        options.term = std::move(term);
        for (const std::string& entry : test::fixedClock("12:34:56")) {
            const std::size_t equals = entry.find('=');
            options.environment.emplace_back(entry.substr(0, equals), entry.substr(equals + 1));
        }
        return options;
    }

    // Types one key and lets the program take it alone, so that an Esc is never read as the
    // prefix of the next key.
    static void type(test::PtyTerminal& terminal, std::string_view key) {
        terminal.send(key);
        terminal.pump(80);
    }

    static void expectExit(test::PtyTerminal& terminal, int code) {
        const auto status = terminal.waitExit(10000);
        ASSERT_TRUE(status) << "still running; the screen:\n" << terminal.screenText();
        EXPECT_TRUE(status->exited) << "signal " << status->signal;
        EXPECT_EQ(status->code, code);
    }

    test::ScratchDir dir_;
};

TEST_F(TerminalRun, TheTitleAndTheFirstPageCellByCell) {
    for (const std::string name : {"", "PARTY-ALIASES-20.TXT"}) {
        SCOPED_TRACE(name);
        test::PtyTerminal terminal(options(name.empty() ? std::vector<std::string>{} : std::vector{name}));
        ASSERT_TRUE(terminal.waitUntil(showsFirstPage)) << terminal.screenText();
        expectScreenShows(terminal, expectedFirstScreen(name.empty() ? "NAMES.TXT" : "PARTY-ALIASES-20.TXT"));
        EXPECT_TRUE(terminal.altScreen());
        EXPECT_FALSE(terminal.cursorVisible());
        terminal.kill(SIGTERM);
        terminal.waitExit();
    }
}

TEST_F(TerminalRun, TheSameScreenOnTheLinuxConsoleInEightColours) {
    test::PtyTerminal terminal(options({}, "linux"));
    ASSERT_TRUE(terminal.waitUntil(showsFirstPage)) << terminal.screenText();
    const ConsoleModel model = expectedFirstScreen("NAMES.TXT");
    for (int row = 1; row <= screenRows; ++row) {
        for (int column = 1; column <= screenColumns; ++column) {
            ASSERT_EQ(terminal.cell(row, column).character, glyphOf(model.cell(row, column).code))
                << row << "," << column << "\n" << terminal.screenText();
        }
    }
    // Bright white on blue: white made bright by bold; yellow is brown made bright.
    const test::TerminalCell page = terminal.cell(6, 14);
    EXPECT_EQ(page.foregroundIndex, 7);
    EXPECT_TRUE(page.bold);
    EXPECT_EQ(page.backgroundIndex, 4);  // curses blue
    const test::TerminalCell banner = terminal.cell(2, 3);
    EXPECT_EQ(banner.foregroundIndex, 3);  // curses yellow, DOS brown
    EXPECT_TRUE(banner.bold);
    EXPECT_EQ(banner.backgroundIndex, 6);  // curses cyan
    terminal.kill(SIGTERM);
    terminal.waitExit();
}

TEST_F(TerminalRun, MarksFollowTheSentSlots) {
    test::PtyTerminal terminal(options({}));
    ASSERT_TRUE(terminal.waitUntil(showsFirstPage)) << terminal.screenText();
    type(terminal, "c");
    ASSERT_TRUE(terminal.waitUntil([](const test::PtyTerminal& t) {
        return t.cell(8, 1).backgroundIndex == test::dosColourIndex[4];
    })) << terminal.screenText();
    for (int slot = 1; slot <= pageSlots; ++slot) {
        const int background = slot == 3 ? test::dosColourIndex[4] : test::dosColourIndex[1];
        EXPECT_EQ(terminal.cell(slot + 5, 1).backgroundIndex, background) << slot;
        EXPECT_EQ(terminal.cell(slot + 5, 2).backgroundIndex, background) << slot;
        EXPECT_EQ(terminal.cell(slot + 5, 1).foregroundIndex, test::dosColourIndex[15]) << slot;
        EXPECT_EQ(terminal.cell(slot + 5, 3).backgroundIndex, test::dosColourIndex[1]) << slot;
    }
    type(terminal, "Z");
    ASSERT_TRUE(terminal.waitUntil([](const test::PtyTerminal& t) {
        return t.cell(21, 2).backgroundIndex == test::dosColourIndex[4];
    })) << terminal.screenText();
    for (int slot = 1; slot <= pageSlots; ++slot) {
        EXPECT_EQ(terminal.cell(slot + 5, 1).character, U'A' + static_cast<char32_t>(slot - 1));
        EXPECT_EQ(terminal.cell(slot + 5, 2).backgroundIndex, test::dosColourIndex[4]) << slot;
        EXPECT_EQ(terminal.cell(slot + 5, 14).backgroundIndex, test::dosColourIndex[1]) << slot;
    }
    type(terminal, "\x1b");
    expectExit(terminal, 0);
    expectHandedBack(terminal);
}

// The parameters of every SGR sequence (ESC [ ... m) in `output` that sets a colour: 30-49 and
// 90-107, 38 and 48 with theirs.
std::string colourSequences(const std::string& output) {
    std::string found;
    for (std::size_t at = output.find("\x1b["); at != std::string::npos; at = output.find("\x1b[", at + 1)) {
        const std::size_t end = output.find_first_not_of("0123456789;:", at + 2);
        if (end == std::string::npos || output[end] != 'm') continue;
        const std::string parameters = output.substr(at + 2, end - at - 2);
        std::size_t start = 0;
        while (start <= parameters.size()) {
            std::size_t stop = parameters.find_first_of(";:", start);
            if (stop == std::string::npos) stop = parameters.size();
            const std::string parameter = parameters.substr(start, stop - start);
            const int value = parameter.empty() ? 0 : std::stoi(parameter);
            if ((value >= 30 && value <= 49) || (value >= 90 && value <= 107)) {
                found += " [" + parameters + "]";
                break;
            }
            start = stop + 1;
        }
    }
    return found;
}

// With no colours (a terminal without them, or NO_COLOR set and not empty) the screens are drawn
// without a colour sequence, and the bands are told apart by video attributes: the bars and a sent
// slot's letter in reverse video, the title and the key help in bold, the page plain.
TEST_F(TerminalRun, WithoutColoursTheBandsAreToldApartByVideoAttributes) {
    struct Case {
        const char* term;
        const char* noColour;  // NO_COLOR, or none
    };
    const Case cases[] = {{"vt100", nullptr}, {"vt220", nullptr}, {"xterm-mono", nullptr},
                          {"xterm-256color", "1"}, {"linux", "yes"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.term) + (c.noColour ? " with NO_COLOR" : ""));
        test::PtyOptions run = options({}, c.term);
        if (c.noColour != nullptr) run.environment.emplace_back("NO_COLOR", c.noColour);
        test::PtyTerminal terminal(run);
        ASSERT_TRUE(terminal.waitUntil(showsFirstPage)) << terminal.screenText();
        type(terminal, "c");
        ASSERT_TRUE(terminal.waitUntil([](const test::PtyTerminal& t) { return t.cell(8, 1).reverse; }))
            << terminal.screenText();
        // The model's screen, slot C marked: the colours it would have.
        ConsoleModel model = expectedFirstScreen("NAMES.TXT");
        int differences = 0;
        for (int row = 1; row <= screenRows; ++row) {
            for (int column = 1; column <= screenColumns; ++column) {
                const std::uint8_t colour = row == 8 && column <= 2 ? 0x4F : model.cell(row, column).colour;
                const int background = (colour >> 4) & 7;
                const test::TerminalCell shown = terminal.cell(row, column);
                const bool same = shown.character == glyphOf(model.cell(row, column).code) &&
                                  shown.reverse == (background == 4) && shown.bold == (background == 3) &&
                                  !shown.underline && !shown.blink && shown.defaultForeground &&
                                  shown.defaultBackground;
                if (!same && ++differences <= 5) {
                    ADD_FAILURE() << "row " << row << ", column " << column << ": U+" << std::hex
                                  << static_cast<unsigned>(shown.character) << std::dec
                                  << (shown.reverse ? " reverse" : "") << (shown.bold ? " bold" : "")
                                  << (shown.underline ? " underline" : "")
                                  << (shown.defaultForeground && shown.defaultBackground ? "" : " in colour")
                                  << ", for colour byte " << int(colour);
                }
            }
        }
        type(terminal, "\x1b");
        expectExit(terminal, 0);
        expectHandedBack(terminal);
        EXPECT_EQ(colourSequences(terminal.rawOutput()), "");
    }
}

// NO_COLOR set but empty asks for nothing: the run is the one without it, byte for byte.
TEST_F(TerminalRun, AnEmptyNoColorChangesNothing) {
    std::string outputs[2];
    for (int i = 0; i < 2; ++i) {
        test::PtyOptions run = options({});
        if (i == 1) run.environment.emplace_back("NO_COLOR", "");
        test::PtyTerminal terminal(run);
        ASSERT_TRUE(terminal.waitUntil(showsFirstPage)) << terminal.screenText();
        type(terminal, "c");
        type(terminal, "\x1b");
        expectExit(terminal, 0);
        outputs[i] = terminal.rawOutput();
    }
    EXPECT_EQ(outputs[1], outputs[0]);
    EXPECT_NE(colourSequences(outputs[0]), "");
}

TEST_F(TerminalRun, SessionsOfKeysLeaveTheirAliasesInTheFile) {
    const std::vector<std::string> aliases = pagesAt123456(2);
    auto firstPage = [&](std::initializer_list<int> slots) {
        std::string records;
        for (int slot : slots) records += aliases[static_cast<std::size_t>(slot - 1)] + "\r\n";
        return records;
    };
    std::string allOfTheFirstPage;
    for (int slot = 1; slot <= pageSlots; ++slot) allOfTheFirstPage += firstPage({slot});
    const std::string secondPageA = aliases[pageSlots] + "\r\n";
    struct Case {
        const char* name;
        std::vector<std::string> keys;  // Esc follows
        std::string records;
    };
    const Case cases[] = {
        {"a then A", {"a", "A"}, firstPage({1})},
        {"C then Z", {"C", "Z"}, firstPage({3, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})},
        {"Z twice", {"Z", "Z"}, allOfTheFirstPage},
        {"q then a", {"q", "a"}, secondPageA},
        {"F1 then a", {"\x1bOP", "a"}, secondPageA},
        {"Up then a", {"\x1b[A", "a"}, secondPageA},
        {"Ctrl-C then a", {"\x03", "a"}, secondPageA},
        {"Ctrl-Z then a", {"\x1a", "a"}, secondPageA},
        {"Ctrl-backslash then a", {"\x1c", "a"}, secondPageA},
        {"Esc first", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::PtyTerminal terminal(options({}));
        ASSERT_TRUE(terminal.waitUntil(showsFirstPage)) << terminal.screenText();
        for (const std::string& key : c.keys) type(terminal, key);
        type(terminal, "\x1b");
        expectExit(terminal, 0);
        EXPECT_EQ(dir_.read("NAMES.TXT"), header + c.records);
        expectHandedBack(terminal);
    }
}

TEST_F(TerminalRun, KeysFromARedirectedInputAreCarriedOutThenTheRunEndsInOrder) {
    dir_.write("keys", "cqB");
    test::PtyOptions redirected = options({"out.txt"});
    redirected.inputFile = dir_ / "keys";
    test::PtyTerminal terminal(redirected);
    expectExit(terminal, 0);
    const std::vector<std::string> aliases = pagesAt123456(2);
    EXPECT_EQ(dir_.read("OUT.TXT"), header + aliases[2] + "\r\n" + aliases[pageSlots + 1] + "\r\n");
    EXPECT_EQ(terminal.rawOutput().find("at address"), std::string::npos);
}

TEST_F(TerminalRun, RunErrorsAreReportedOnTheNormalScreenWithThePrompt) {
    struct Case {
        const char* name;
        std::string list;               // empty: no KELDO.DAT at all
        std::vector<std::string> arguments;
        std::string report;
        std::string errorLine;          // on standard error, which is the terminal too
    };
    const std::string longWords = std::string(20000, 'A') + "\r\n" + std::string(20000, 'B') + "\r\n";
    const Case cases[] = {
        {"before the title", "", {}, "File not found in module KELDO    at address 0002:0000",
         "keldo: KELDO.DAT: no word list in " + std::filesystem::canonical(dir_.path()).string() + "; copy the sample list " +
             test::builtSampleList() + " here, or run keldo --list " + test::builtSampleList()},
        {"at the output file", tenWordList, {"keldo.dat"}, "File already open in module KELDO    at address 0003:0000",
         "keldo: keldo.dat: is the word list being read; name another file for the aliases"},
        {"while a page is filled", longWords, {}, "Illegal function call in module KELDO    at address 0006:0000",
         "keldo: two words of the list are too long to stand together: an alias of more than 32 767 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(dir_ / "KELDO.DAT");
        if (!c.list.empty()) dir_.write("KELDO.DAT", c.list);
        test::PtyTerminal terminal(options(c.arguments));
        ASSERT_TRUE(terminal.waitUntil(showsExitPrompt)) << terminal.screenText();
        // The report on its own line, the line that says what happened, an empty line and the
        // prompt.
        EXPECT_NE(terminal.screenText().find(padded(c.report) + "\n" + paddedRows(c.errorLine) + "\n" + padded("") +
                                             "\n" + padded("Hit any key to return to system")),
                  std::string::npos)
            << terminal.screenText();
        EXPECT_FALSE(terminal.altScreen());
        // The prompt waits for a key typed after its pause.
        terminal.pump(600);
        EXPECT_FALSE(terminal.waitExit(100));
        type(terminal, "x");
        expectExit(terminal, 1);
        expectHandedBack(terminal);
    }
}

// A key typed before the prompt (here as the run starts, before it fails) waits in the terminal's
// type-ahead; the prompt throws it away after its pause and waits for a key typed after it.
TEST_F(TerminalRun, AKeyTypedBeforeThePromptDoesNotDismissIt) {
    std::filesystem::remove(dir_ / "KELDO.DAT");
    test::PtyTerminal terminal(options({}));
    terminal.send("x");
    ASSERT_TRUE(terminal.waitUntil(showsExitPrompt)) << terminal.screenText();
    terminal.pump(600);
    EXPECT_FALSE(terminal.waitExit(300)) << "the key typed before the prompt dismissed it";
    type(terminal, "y");
    expectExit(terminal, 1);
    expectHandedBack(terminal);
}

// A key typed while the prompt pauses is thrown away too, though it comes after the prompt is
// shown: the type-ahead is dropped once the pause is over, not as it begins. The key is typed
// while the run is seen asleep in the pause.
TEST_F(TerminalRun, AKeyTypedDuringThePromptsPauseDoesNotDismissIt) {
    std::filesystem::remove(dir_ / "KELDO.DAT");
    test::PtyTerminal terminal(options({}));
    const auto pausing = [&] {
        const long call = test::waitingInCall(terminal.pid());
        return call == SYS_clock_nanosleep || call == SYS_nanosleep;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!pausing() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(pausing()) << "the prompt never paused";
    terminal.send("x");
    // Under a load that kept this test from typing for the whole pause, the key came after it.
    if (!pausing()) GTEST_SKIP() << "the pause was over before the key was typed";
    ASSERT_TRUE(terminal.waitUntil(showsExitPrompt)) << terminal.screenText();
    EXPECT_FALSE(terminal.waitExit(600)) << "the key typed during the pause dismissed the prompt";
    type(terminal, "y");
    expectExit(terminal, 1);
    expectHandedBack(terminal);
}

TEST_F(TerminalRun, WithRedirectedInputARunErrorEndsWithoutThePrompt) {
    std::filesystem::remove(dir_ / "KELDO.DAT");
    dir_.write("keys", "");
    test::PtyOptions redirected = options({});
    redirected.inputFile = dir_ / "keys";
    test::PtyTerminal terminal(redirected);
    expectExit(terminal, 1);
    terminal.pump(50);
    EXPECT_NE(terminal.screenText().find(padded("File not found in module KELDO    at address 0002:0000")),
              std::string::npos)
        << terminal.screenText();
    EXPECT_EQ(terminal.rawOutput().find("Hit any key"), std::string::npos);
}

TEST_F(TerminalRun, OnATerminalCursesCannotDriveNoControlByteOfAWordGoesOut) {
    dir_.write("KELDO.DAT", "\x9b" "31mRed\x1b[2J\x07\r\nBlue\x84\r\nGreen\r\n");
    test::PtyTerminal terminal(options({}, "no-such-terminal"));
    ASSERT_TRUE(terminal.waitUntil([](const test::PtyTerminal& t) {
        return t.rawOutput().find("P            ") != std::string::npos;
    })) << terminal.screenText();
    type(terminal, "\x1b");
    expectExit(terminal, 0);
    const std::string& output = terminal.rawOutput();
    EXPECT_NE(output.find("\xc2\xa2" "31mRed?[2J"), std::string::npos) << "the words are shown, made harmless";
    // The word's code 7 rings the bell, as a printed code 7 does; nothing else acts: no ESC and
    // no C1 control, neither as a byte of its own nor as a UTF-8 character (C2 80 to C2 9F).
    for (std::size_t i = 0; i < output.size(); ++i) {
        const auto code = static_cast<unsigned char>(output[i]);
        ASSERT_NE(code, 0x1b) << "at " << i;
        if (code >= 0xc0) {
            const auto next = i + 1 < output.size() ? static_cast<unsigned char>(output[i + 1]) : 0;
            ASSERT_FALSE(code == 0xc2 && next <= 0x9f) << "a C1 control at " << i;
            i += code >= 0xf0 ? 3 : code >= 0xe0 ? 2 : 1;
            continue;
        }
        ASSERT_FALSE(code >= 0x80 && code <= 0x9f) << "byte " << int(code) << " at " << i;
    }
}

// The plain text on a terminal curses cannot drive: a UTF-8 locale's terminal gets the glyphs,
// any other the code page 437 bytes, as a file does.
TEST_F(TerminalRun, OnATerminalCursesCannotDriveTheGlyphsSuitTheLocale) {
    const struct {
        std::string locale;
        std::string bannerRow;
    } cases[] = {
        {"C.UTF-8", "  \u2588 \u2584\u2588\u2580 \u2588\u2580\u2580\u2580\u2580 \u2588     "
                    "\u2588\u2580\u2580\u2580\u2584 \u2584\u2580\u2580\u2580\u2584  Random Alias Generator"},
        {"C", "  \xdb \xdc\xdb\xdf \xdb\xdf\xdf\xdf\xdf \xdb     \xdb\xdf\xdf\xdf\xdc \xdc\xdf\xdf\xdf\xdc  Random Alias Generator"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("LC_ALL=" + c.locale);
        test::PtyOptions run = options({}, "no-such-terminal");
        run.locale = c.locale;
        test::PtyTerminal terminal(run);
        ASSERT_TRUE(terminal.waitUntil([](const test::PtyTerminal& t) {
            return t.rawOutput().find("P            ") != std::string::npos;
        })) << terminal.screenText();
        type(terminal, "\x1b");
        expectExit(terminal, 0);
        EXPECT_NE(terminal.rawOutput().find(c.bannerRow), std::string::npos) << terminal.rawOutput();
    }
}

TEST_F(TerminalRun, EndingSignalsWriteOutTheAliasesSentAndHandTheTerminalBack) {
    const std::vector<std::string> aliases = pagesAt123456(1);
    // Every signal whose default would end the process ends the run in order, the ones that no
    // terminal key sends as well.
    for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGPROF, SIGVTALRM,
                       SIGPWR, SIGSTKFLT, SIGIO, SIGSYS, SIGTRAP, SIGRTMIN, SIGRTMAX}) {
        SCOPED_TRACE(strsignal(signal));
        test::PtyTerminal terminal(options({}));
        ASSERT_TRUE(terminal.waitUntil(showsFirstPage)) << terminal.screenText();
        type(terminal, "a");
        type(terminal, "b");
        ASSERT_TRUE(terminal.waitUntil([](const test::PtyTerminal& t) {
            return t.cell(7, 1).backgroundIndex == test::dosColourIndex[4];
        })) << terminal.screenText();
        terminal.kill(signal);
        expectExit(terminal, 128 + signal);
        EXPECT_EQ(dir_.read("NAMES.TXT"), header + aliases[0] + "\r\n" + aliases[1] + "\r\n");
        expectHandedBack(terminal);
    }
}

// Bytes beyond ASCII that make no character of code page 437, whole or cut short by a slow
// line, are a key like any other that is no command: a new page, never Esc. So are such bytes
// where the locale's character set is not UTF-8.
TEST_F(TerminalRun, BytesBeyondAsciiThatMakeNoCharacterGiveANewPage) {
    const std::vector<std::string> aliases = pagesAt123456(2);
    const std::string secondPageA = aliases[pageSlots] + "\r\n";
    struct Case {
        const char* name;
        std::string locale;
        std::string key;
    };
    const Case cases[] = {
        {"the first byte of a UTF-8 character alone", "C.UTF-8", "\xc3"},
        {"a Latin-1 byte on a UTF-8 terminal", "C.UTF-8", "\xe9"},
        {"three of four bytes of a character", "C.UTF-8", "\xf0\x9f\x98"},
        {"a character code page 437 lacks", "C.UTF-8", "\xe2\x82\xac"},
        {"a byte beyond ASCII under LANG=C", "C", "\xe9"},
        {"a UTF-8 character under LANG=C", "C", "\xc3\xa9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::PtyOptions run = options({});
        run.locale = c.locale;
        test::PtyTerminal terminal(run);
        ASSERT_TRUE(terminal.waitUntil(showsFirstPage)) << terminal.screenText();
        type(terminal, c.key);
        // Every byte that makes no character is a key: the last one's page is the one sent from.
        ASSERT_TRUE(terminal.waitUntil([](const test::PtyTerminal& t) { return !showsFirstPage(t); }))
            << "no new page: " << terminal.screenText();
        EXPECT_FALSE(terminal.waitExit(100)) << "the key ended the run";
        type(terminal, "\x1b");
        expectExit(terminal, 0);
        expectHandedBack(terminal);
    }
    // The records: one byte that makes no character, then slot A of the second page.
    test::PtyTerminal terminal(options({}));
    ASSERT_TRUE(terminal.waitUntil(showsFirstPage)) << terminal.screenText();
    type(terminal, "\xc3");
    type(terminal, "a");
    type(terminal, "\x1b");
    expectExit(terminal, 0);
    EXPECT_EQ(dir_.read("NAMES.TXT"), header + secondPageA);
}

// While the terminal is too small for the screen, the notice stands in its place, its words
// wrapped to the width; keys cannot be seen to act, so only Esc does (in order), every other key
// is dropped with the bell.
TEST_F(TerminalRun, WhileTheTerminalIsTooSmallOnlyEscActs) {
    struct Case {
        int rows, columns;
        std::vector<std::string> notice;
    };
    const Case cases[] = {
        {10, 40, {"KELDO needs an 80x25 terminal, this one", "is 40x10: make it larger, or press Esc", "to leave"}},
        {5, 20, {"KELDO needs an 80x25", "terminal, this one", "is 20x5: make it", "larger, or press Esc", "to leave"}},
        {24, 80, {"KELDO needs an 80x25 terminal, this one is 80x24: make it larger, or press Esc", "to leave"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
        test::PtyOptions small = options({});
        small.rows = c.rows;
        small.columns = c.columns;
        test::PtyTerminal terminal(small);
        ASSERT_TRUE(terminal.waitUntil([&](const test::PtyTerminal& t) {
            return t.rowText(static_cast<int>(c.notice.size())).rfind(c.notice.back(), 0) == 0;
        })) << terminal.screenText();
        for (std::size_t row = 0; row < c.notice.size(); ++row) {
            std::string expected = c.notice[row];
            expected.resize(static_cast<std::size_t>(c.columns), ' ');
            EXPECT_EQ(terminal.rowText(static_cast<int>(row) + 1), expected);
        }
        const int bellsBefore = terminal.bells();
        for (const char* key : {"z", "q", "z", "a", "\x1b[A"}) type(terminal, key);
        ASSERT_TRUE(terminal.waitUntil([&](const test::PtyTerminal& t) { return t.bells() >= bellsBefore + 5; }))
            << "bells: " << terminal.bells() - bellsBefore;
        EXPECT_FALSE(terminal.waitExit(50));
        type(terminal, "\x1b");
        expectExit(terminal, 0);
        expectHandedBack(terminal);
        EXPECT_EQ(dir_.read("NAMES.TXT"), header) << "keys acted while the screen could not be seen";
    }
}

// A terminal that takes no more output (its emulator busy or stopped) holds the run in a write;
// an ending signal ends that wait too, with the terminal's modes put back. What the terminal
// would have had to take first, the hand-back's escape sequences among it, is dropped.
TEST_F(TerminalRun, AnEndingSignalEndsTheWaitForATerminalThatTakesNoMore) {
    test::PtyTerminal terminal(options({}));
    ASSERT_TRUE(terminal.waitUntil(showsFirstPage)) << terminal.screenText();
    // Pages asked for one by one and never read from the terminal: its buffer fills.
    for (int page = 0; page < 300; ++page) {
        terminal.send("q");
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    terminal.kill(SIGTERM);
    // Still without reading the terminal: the run ends (the child is left a zombie to reap).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        std::ifstream stat("/proc/" + std::to_string(terminal.pid()) + "/stat");
        std::string pidField, command, state;
        stat >> pidField >> command >> state;
        ended = state == "Z";
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(ended) << "the run went on waiting for the terminal";
    expectExit(terminal, 128 + SIGTERM);
    EXPECT_TRUE(test::sameModes(terminal.modes(), terminal.initialModes()));
}

// The exit prompt waits for a key like the key wait does, and gives way to an ending signal the
// same: the run ends with 128 + n, not as the run error alone would.
TEST_F(TerminalRun, AnEndingSignalEndsTheExitPrompt) {
    std::filesystem::remove(dir_ / "KELDO.DAT");
    test::PtyTerminal terminal(options({}));
    ASSERT_TRUE(terminal.waitUntil(showsExitPrompt)) << terminal.screenText();
    terminal.kill(SIGHUP);
    expectExit(terminal, 128 + SIGHUP);
    expectHandedBack(terminal);
}

// The emulator's screen text, row by row, is the model's.
bool showsModelText(const test::PtyTerminal& terminal, const ConsoleModel& model) {
    for (int row = 1; row <= screenRows; ++row) {
        for (int column = 1; column <= screenColumns; ++column) {
            if (terminal.cell(row, column).character != glyphOf(model.cell(row, column).code)) return false;
        }
    }
    return true;
}

// Resizes while pages with long words are drawn, as a user dragging the window's corner does,
// down to a size too small for the screen and back: after every step the emulator's screen is
// the model's, cell by cell, title rows included.
TEST_F(TerminalRun, ResizesWhilePagesAreDrawnLeaveTheScreenAsTheModelHasIt) {
    const std::vector<std::string> words{"Amber", "Captain*", std::string(45, 's') + ".", "Night",
                                         std::string(40, 'd') + "*", "Wolf.", "Iron", "Storm."};
    std::string list;
    for (const std::string& word : words) list += word + "\r\n";
    dir_.write("KELDO.DAT", list);

    HeadlessPresenter headless;
    TextConsole console{headless};
    const WordList wordList = WordList::fromWords(words);
    RandomSource random;
    SelectionPage page;
    paintTitleScreen(console, wordList.count(), "NAMES.TXT");
    seedFromClock(random, TimeOfDay{12, 34, 56, 0});
    fillPage(console, page, wordList, random);

    test::PtyTerminal terminal(options({}));
    ASSERT_TRUE(terminal.waitUntil([&](const test::PtyTerminal& t) { return showsModelText(t, console.model()); }))
        << terminal.screenText();
    const std::pair<int, int> sizes[][3] = {
        {{10, 40}, {24, 80}, {25, 80}}, {{25, 80}, {25, 80}, {25, 80}}, {{24, 80}, {25, 80}, {25, 80}},
        {{30, 100}, {10, 40}, {25, 80}}, {{5, 20}, {25, 80}, {25, 80}},
    };
    for (int step = 0; step < 15; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        terminal.send("q");
        for (const auto& [rows, columns] : sizes[step % std::size(sizes)]) terminal.resize(rows, columns);
        fillPage(console, page, wordList, random);
        ASSERT_TRUE(terminal.waitUntil([&](const test::PtyTerminal& t) { return showsModelText(t, console.model()); }))
            << terminal.screenText();
        expectScreenShows(terminal, console.model());
    }
    type(terminal, "\x1b");
    expectExit(terminal, 0);
}

// An output file that is a FIFO without a reader holds the run in its open; one whose reader
// reads nothing holds it in a write of the log. An ending signal ends the run from either wait,
// with the terminal handed back.
TEST_F(TerminalRun, AnEndingSignalEndsTheWaitsForAFifo) {
    ASSERT_EQ(::mkfifo((dir_ / "FIFO").c_str(), 0600), 0);
    {
        SCOPED_TRACE("no reader: the open waits");
        test::PtyTerminal terminal(options({"fifo"}));
        // The word list stays open once it is loaded, just before the output file is opened.
        ASSERT_TRUE(terminal.waitUntil(
            [&](const test::PtyTerminal& t) { return test::holdsOpen(t.pid(), dir_ / "KELDO.DAT"); }));
        terminal.kill(SIGTERM);
        expectExit(terminal, 128 + SIGTERM);
        expectHandedBack(terminal);
    }
    {
        SCOPED_TRACE("a reader that reads nothing: the log's writes wait");
        // Aliases of about 2 KB each: a few pages sent fill the FIFO.
        std::string longWords;
        for (const char* word : {"Amber", "Captain*", "Silent.", "Night", "Doctor*", "Wolf."}) {
            longWords += std::string(word) + std::string(1000, 'e') + "\r\n";
        }
        dir_.write("KELDO.DAT", longWords);
        const int reader = ::open((dir_ / "FIFO").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        test::PtyTerminal terminal(options({"fifo"}));
        ASSERT_TRUE(terminal.waitUntil([](const test::PtyTerminal& t) {
            return t.rowText(24).find("<Esc> to exit") != std::string::npos;
        })) << terminal.screenText();
        for (int page = 0; page < 4; ++page) {
            type(terminal, "z");
            type(terminal, "q");
        }
        // Sent and not read: the FIFO is full and the run waits to write the rest.
        ASSERT_TRUE(terminal.waitUntil([&](const test::PtyTerminal&) {
            int queued = 0;
            return ::ioctl(reader, FIONREAD, &queued) == 0 && queued > 60000;
        })) << "the FIFO never filled";
        terminal.kill(SIGTERM);
        expectExit(terminal, 128 + SIGTERM);
        expectHandedBack(terminal);
        ::close(reader);
    }
}

// A sequence too long to be any key, read in pieces, gives nothing at all: its final 'A' is not
// slot A, and the same bytes read whole are no Up either.
TEST_F(TerminalRun, ALongSequenceInPiecesSendsNoSlot) {
    const std::vector<std::string> aliases = pagesAt123456(1);
    const std::string longSequence = "\x1b[" + std::string(400, '1') + "A";
    for (const std::size_t piece : {std::size_t{100}, longSequence.size()}) {
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        test::PtyTerminal terminal(options({}));
        ASSERT_TRUE(terminal.waitUntil(showsFirstPage)) << terminal.screenText();
        terminal.sendInPieces(longSequence, piece, 5);
        terminal.pump(80);
        type(terminal, "c");
        type(terminal, "\x1b");
        expectExit(terminal, 0);
        EXPECT_EQ(dir_.read("NAMES.TXT"), header + aliases[2] + "\r\n");
    }
}

}  // namespace
}  // namespace keldo

namespace keldo {
namespace {

class TerminalEnd : public testing::Test {
protected:
    TerminalEnd() { dir_.write("KELDO.DAT", tenWordList); }

    test::PtyOptions options(const std::vector<std::string>& arguments) {
        test::PtyOptions options;
        options.argv = {test::keldoProgram().string()};
        options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
        options.workingDirectory = dir_.path();
        for (const std::string& entry : test::fixedClock("12:34:56")) {
            const std::size_t equals = entry.find('=');
            options.environment.emplace_back(entry.substr(0, equals), entry.substr(equals + 1));
        }
        return options;
    }

    // Sends `keys` one at a time, then Esc, and waits for the end.
    static void work(test::PtyTerminal& terminal, std::string_view keys) {
        ASSERT_TRUE(terminal.waitForText(24, "<Esc> to exit")) << terminal.screenText();
        for (const char key : keys) {
            terminal.send(std::string(1, key));
            terminal.pump(80);
        }
        terminal.send("\x1b");
        const auto status = terminal.waitExit(10000);
        ASSERT_TRUE(status && status->exited && status->code == 0) << terminal.screenText();
    }

    test::ScratchDir dir_;
};

TEST_F(TerminalEnd, AfterEscOneLineSaysWhatWentWhereAndHowToSeeThePagesAgain) {
    struct Case {
        std::vector<std::string> arguments;
        std::string keys;
        std::string line;
    };
    dir_.write("my words.txt", tenWordList);
    dir_.write("w\x1b[2J.txt", tenWordList);
    std::filesystem::create_directory(dir_ / "Picks");
    dir_.write("Picks/out.txt", "");
    const Case cases[] = {
        {{}, "ac", "keldo: 2 aliases written to NAMES.TXT; keldo --at 12:34:56 shows these pages again"},
        {{"-t", "1:02:03.50", "--list", "my words.txt", "out.txt"}, "q", 
         "keldo: 0 aliases written to OUT.TXT; keldo --at 01:02:04 --list 'my words.txt' shows these pages again"},
        {{"--at=23:59:59.99", "--lf"}, "a", "keldo: 1 alias written to NAMES.TXT; keldo --at 23:59:59.50 --lf shows these pages again"},
        {{"--encoding=cp437"}, "", "keldo: 0 aliases written to NAMES.TXT; keldo --at 12:34:56 --encoding=cp437 shows these pages again"},
        {{"--enc", "UTF-8"}, "", "keldo: 0 aliases written to NAMES.TXT; keldo --at 12:34:56 --encoding=utf-8 shows these pages again"},
        {{"--encoding=ISO-8859-1"}, "", "keldo: 0 aliases written to NAMES.TXT; keldo --at 12:34:56 --encoding=latin1 shows these pages again"},
        {{"--encoding", "windows-1252"}, "", "keldo: 0 aliases written to NAMES.TXT; keldo --at 12:34:56 --encoding=cp1252 shows these pages again"},
        // The file as it is on the disk, as the title shows it too.
        {{"picks\\OUT.TXT"}, "", "keldo: 0 aliases written to Picks/out.txt; keldo --at 12:34:56 shows these pages again"},
        {{"scrn:"}, "", "keldo: 0 aliases written to 'SCRN:'; keldo --at 12:34:56 shows these pages again"},
        // A name's control bytes, in the shell's escapes: the line is one that can be typed again.
        {{"--list", "w\x1b[2J.txt", "my picks.txt"}, "",
         "keldo: 0 aliases written to 'MY PICKS.TXT'; keldo --at 12:34:56 --list 'w'$'\\033''[2J.txt' shows these pages "
         "again"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        test::PtyTerminal terminal(options(c.arguments));
        work(terminal, c.keys);
        // The rows side by side, so that a line wrapped at the last column reads as one.
        std::string rows = terminal.screenText();
        std::erase(rows, '\n');
        EXPECT_NE(rows.find(c.line), std::string::npos) << terminal.screenText();
        // Written once the terminal's modes are back: its line end returns the cursor to the
        // first column, where the shell's prompt goes next.
        EXPECT_EQ(terminal.cursorColumn(), 1) << terminal.screenText();
        expectHandedBack(terminal);
    }
}

TEST_F(TerminalEnd, NothingIsSaidWhenStandardErrorIsNotTheTerminal) {
    test::PtyOptions redirected = options({});
    redirected.errorFile = dir_ / "errors";
    test::PtyTerminal terminal(redirected);
    work(terminal, "a");
    EXPECT_EQ(terminal.screenText().find("keldo:"), std::string::npos) << terminal.screenText();
    EXPECT_EQ(dir_.read("errors"), "");
    EXPECT_EQ(dir_.read("NAMES.TXT"), header + "Captain Amber\r\n");
}

// Keys from a file and the screens as plain text into another: a script's run, not one on the
// terminal, though standard error is the terminal.
TEST_F(TerminalEnd, NothingIsSaidAfterARunWhoseScreensWentElsewhere) {
    dir_.write("keys", "a\x1b");
    test::PtyOptions scripted = options({});
    scripted.inputFile = dir_ / "keys";
    scripted.outputFile = dir_ / "pages";
    test::PtyTerminal terminal(scripted);
    const auto status = terminal.waitExit(10000);
    ASSERT_TRUE(status && status->exited && status->code == 0) << terminal.screenText();
    EXPECT_EQ(terminal.rawOutput(), "");
    EXPECT_EQ(dir_.read("NAMES.TXT"), header + "Captain Amber\r\n");
}

// A refused command line writes its two lines and nothing else: no alternate screen, no mode of
// the terminal changed, no file made.
TEST_F(TerminalEnd, ARefusedCommandLineLeavesTheTerminalAlone) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--bogus"}, {"-n", "3", "out.txt"}, {"--at", "noon"}}) {
        SCOPED_TRACE(arguments.front());
        test::PtyTerminal terminal(options(arguments));
        const auto status = terminal.waitExit(10000);
        ASSERT_TRUE(status && status->exited && status->code == 2) << terminal.screenText();
        const std::string output = terminal.rawOutput();
        EXPECT_TRUE(output.starts_with("keldo: ")) << output;
        EXPECT_TRUE(output.ends_with("\r\nTry 'keldo --help' for more information.\r\n")) << output;
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 2) << output;
        EXPECT_EQ(output.find('\x1b'), std::string::npos) << output;
        EXPECT_TRUE(test::sameModes(terminal.modes(), terminal.initialModes()))
            << test::describeModes(terminal.modes()) << "\n" << test::describeModes(terminal.initialModes());
        EXPECT_FALSE(std::filesystem::exists(dir_ / "NAMES.TXT"));
        EXPECT_FALSE(std::filesystem::exists(dir_ / "OUT.TXT"));
    }
}

TEST_F(TerminalEnd, TheTitleNamesTheListOfListCutToItsRow) {
    dir_.write("a-very-long-list-name.txt", tenWordList);
    test::PtyTerminal terminal(options({"--list=a-very-long-list-name.txt"}));
    ASSERT_TRUE(terminal.waitForText(24, "<Esc> to exit")) << terminal.screenText();
    // The count item " 10 " in columns 43 to 46, then the line with the name shortened to 15
    // characters around its mark, to column 80.
    const std::string row = terminal.rowText(3);
    const std::string text = "  There are 10 words in the a-very-\u2026ame.txt file.";
    ASSERT_NE(row.find(text), std::string::npos) << row;
    EXPECT_EQ(row.find_first_not_of(' ', row.find(text) + text.size()), std::string::npos) << row;
    EXPECT_EQ(terminal.cell(3, 80).character, U'.') << "the line ends in the last column";
    work(terminal, "");
}

}  // namespace
}  // namespace keldo
