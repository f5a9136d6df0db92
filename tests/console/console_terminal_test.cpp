// The console on real terminals: a driver program run in a pseudo-terminal whose output is read
// back through libvterm, cell by cell, for xterm-256color and the Linux console; keys typed as
// the terminals send them; every end putting the terminal back as it was found.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "base/open_file.h"
#include "console/cp437.h"
#include "support/pty_terminal.h"
#include "support/scratch_dir.h"

namespace keldo::test {
namespace {

// The CGA colours as xterm-256 indices, and DOS colour numbers as curses numbers.
constexpr int cgaIndices[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
constexpr int cursesNumbers[8] = {0, 4, 2, 6, 1, 5, 3, 7};

bool actsAsControl(int code) {
    switch (code) {
    case 7: case 9: case 10: case 11: case 12: case 13: case 28: case 29: case 30: case 31:
        return true;
    default:
        return false;
    }
}

int glyphRow(int code) { return 1 + code / 32; }
int glyphColumn(int code) { return 1 + 2 * (code % 32); }

// The codes of the driver's glyph screen that `terminal` shows wrong, each with what it shows:
// the CGA palette itself on terminals with 256 colours (`palette`), the eight colours with bold
// for the bright ones elsewhere.
std::string glyphMismatches(const PtyTerminal& terminal, bool palette) {
    std::string mismatches;
    for (int code = 0; code < 256; ++code) {
        if (actsAsControl(code)) continue;
        TerminalCell cell = terminal.cell(glyphRow(code), glyphColumn(code));
        const bool right =
            cell.character == cp437Glyph(static_cast<std::uint8_t>(code)) &&
            cell.foregroundIndex == (palette ? cgaIndices[code & 15] : cursesNumbers[code & 7]) &&
            cell.backgroundIndex == (palette ? cgaIndices[(code >> 4) & 7] : cursesNumbers[(code >> 4) & 7]) &&
            cell.bold == (!palette && (code & 8) != 0) && cell.blink == ((code & 0x80) != 0) && !cell.reverse;
        if (!right) {
            mismatches += " " + std::to_string(code) + " (U+" + std::to_string(cell.character) + " fg " +
                          std::to_string(cell.foregroundIndex) + " bg " + std::to_string(cell.backgroundIndex) +
                          (cell.bold ? " bold" : "") + (cell.blink ? " blink" : "") + ")";
        }
    }
    return mismatches;
}

class ConsoleTerminal : public testing::Test {
protected:
    PtyOptions driver(const std::string& mode, const std::string& term = "xterm-256color") {
        PtyOptions options;
        options.argv = {CONSOLE_DRIVER, mode, (scratch / "keys.log").string()};
        options.term = term;
        return options;
    }

    std::string keyLog() const { return scratch.read("keys.log"); }

    // Every mode the program could have changed is as it was before it started.
    static void expectHandedBack(const PtyTerminal& terminal) {
        EXPECT_TRUE(sameModes(terminal.modes(), terminal.initialModes()))
            << "before: " << describeModes(terminal.initialModes()) << "\nafter:  " << describeModes(terminal.modes());
        EXPECT_FALSE(terminal.altScreen());
        EXPECT_TRUE(terminal.cursorVisible());
        const std::string& output = terminal.rawOutput();
        std::size_t metaOn = output.rfind("\033[?1036h");
        if (metaOn != std::string::npos) {
            EXPECT_NE(output.find("\033[?1036r", metaOn), std::string::npos) << "Meta mode left on";
        }
    }

    ScratchDir scratch;
};

// Every glyph in every colour byte, cell by cell: the CGA palette itself on terminals with 256
// colours, the eight colours with bold for the bright ones elsewhere.
TEST_F(ConsoleTerminal, EveryGlyphInItsColours) {
    struct Term {
        const char* name;
        bool palette;
        bool metaMode;
        bool altScreen;
    };
    const Term terms[] = {
        {"xterm-256color", true, true, true}, {"tmux-256color", true, false, true},
        {"screen-256color", true, false, true}, {"xterm", false, true, true},
        {"screen", false, false, true},        {"linux", false, false, false},
    };
    for (const Term& term : terms) {
        SCOPED_TRACE(term.name);
        PtyTerminal terminal(driver("glyphs", term.name));
        ASSERT_TRUE(terminal.waitForText(10, "Bell:")) << terminal.screenText();
        EXPECT_EQ(terminal.altScreen(), term.altScreen);
        EXPECT_FALSE(terminal.cursorVisible());
        EXPECT_EQ(terminal.rawOutput().find("\033[?1036s\033[?1036h") != std::string::npos, term.metaMode);
        EXPECT_EQ(glyphMismatches(terminal, term.palette), "") << "codes shown wrong";
        // The blanks between the glyphs are the start-up colours, light grey on black.
        TerminalCell blank = terminal.cell(1, 2);
        EXPECT_EQ(blank.foregroundIndex, term.palette ? 248 : 7);
        EXPECT_EQ(blank.backgroundIndex, term.palette ? 16 : 0);
        EXPECT_EQ(terminal.rowText(10).substr(0, 6), "Bell:.");
        EXPECT_EQ(terminal.bells(), 1);
        terminal.send("Q");
        auto status = terminal.waitExit();
        ASSERT_TRUE(status && status->exited);
        EXPECT_EQ(status->code, 0);
        expectHandedBack(terminal);
    }
}

TEST_F(ConsoleTerminal, WithoutUtf8OnlyAsciiAndLineDrawingReachTheTerminal) {
    PtyOptions options = driver("glyphs");
    options.locale = "C";
    PtyTerminal terminal(options);
    ASSERT_TRUE(terminal.waitForText(10, "Bell:")) << terminal.screenText();
    struct Case {
        int code;
        char32_t shown;
    };
    const Case cases[] = {
        {'A', U'A'}, {'~', U'~'}, {1, U'?'},    {127, U'?'},   {130, U'?'},   {224, U'?'},
        {196, U'─'}, {205, U'─'}, {179, U'│'},  {218, U'┌'},   {217, U'┘'},   {197, U'┼'},
        {177, U'▒'}, {223, U'⎺'}, {220, U'⎽'},  {255, U' '},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code);
        EXPECT_EQ(terminal.cell(glyphRow(c.code), glyphColumn(c.code)).character, c.shown);
    }
    for (unsigned char byte : terminal.rawOutput()) ASSERT_LT(byte, 0x80) << "a byte beyond ASCII was sent";
    terminal.send("Q");
    ASSERT_TRUE(terminal.waitExit());
    expectHandedBack(terminal);
}

// Key presses typed at the terminal, one after the other, each with the key text it must give.
TEST_F(ConsoleTerminal, KeysTypedAtTheTerminalGiveTheirKeyTexts) {
    struct Key {
        std::string bytes;
        std::string logged;  // empty: no key text
    };
    const Key keys[] = {
        {"a", "61"},           {"\r", "0d"},           {"\x7f", "08"},        {"\x03", "03"},
        {"\033[A", "00 48"},   {"\033OB", "00 50"},    {"\033[1;5D", "00 73"}, {"\033[1;5A", ""},
        {"\033[15;2~", "00 58"}, {"\033[[A", "00 3b"}, {"\033[11^", "00 5e"}, {"\033x", "00 2d"},
        {"\xc3\xa9", "82"},    {"\033[200~", ""},       {"\033", "1b"},        {"z", "7a"},
    };
    PtyTerminal terminal(driver("keys"));
    ASSERT_TRUE(terminal.waitUntil([](const PtyTerminal& t) { return t.altScreen(); }));
    std::string expected;
    int count = 0;
    for (const Key& key : keys) {
        SCOPED_TRACE("bytes " + key.bytes.substr(key.bytes[0] == '\033' ? 1 : 0));
        terminal.send(key.bytes);
        if (key.logged.empty()) continue;
        expected += key.logged + "\n";
        ++count;
        ASSERT_TRUE(terminal.waitForText(24, "key " + std::to_string(count) + ": " + key.logged))
            << terminal.rowText(24);
    }
    EXPECT_EQ(keyLog(), expected);
    // A sequence written in pieces is still one key.
    terminal.send("\033[");
    terminal.send("1;5");
    terminal.send("C");
    ASSERT_TRUE(terminal.waitForText(24, "key " + std::to_string(count + 1) + ": 00 74")) << terminal.rowText(24);
    terminal.send("Q");
    ASSERT_TRUE(terminal.waitExit());
    expectHandedBack(terminal);
}

// Every way a run ends leaves the terminal as it was: the orderly end, the ending signals sent
// from outside, and the crash signals.
TEST_F(ConsoleTerminal, EveryEndPutsTheTerminalBack) {
    struct End {
        const char* name;
        std::function<void(PtyTerminal&)> act;
        int exitCode;  // -1: killed by `signal`
        int signal;
    };
    const End ends[] = {
        {"Q", [](PtyTerminal& t) { t.send("Q"); }, 0, 0},
        {"SIGTERM", [](PtyTerminal& t) { t.kill(SIGTERM); }, 128 + SIGTERM, 0},
        {"SIGHUP", [](PtyTerminal& t) { t.kill(SIGHUP); }, 128 + SIGHUP, 0},
        {"SIGINT", [](PtyTerminal& t) { t.kill(SIGINT); }, 128 + SIGINT, 0},
        {"SIGQUIT", [](PtyTerminal& t) { t.kill(SIGQUIT); }, 128 + SIGQUIT, 0},
        {"abort", [](PtyTerminal& t) { t.send("!"); }, -1, SIGABRT},
        {"SIGSEGV", [](PtyTerminal& t) { t.send("S"); }, -1, SIGSEGV},
    };
    for (const std::string term : {"xterm-256color", "linux"}) {
        for (const End& end : ends) {
            SCOPED_TRACE(term + ", " + end.name);
            PtyTerminal terminal(driver("glyphs", term));
            ASSERT_TRUE(terminal.waitForText(10, "Bell:"));
            EXPECT_FALSE(sameModes(terminal.modes(), terminal.initialModes())) << "raw mode not set";
            end.act(terminal);
            auto status = terminal.waitExit();
            ASSERT_TRUE(status);
            if (end.exitCode >= 0) {
                EXPECT_TRUE(status->exited);
                EXPECT_EQ(status->code, end.exitCode);
            } else {
                EXPECT_TRUE(status->signalled);
                EXPECT_EQ(status->signal, end.signal);
            }
            expectHandedBack(terminal);
        }
    }
}

TEST_F(ConsoleTerminal, ASmallTerminalShowsANoticeUntilItFits) {
    PtyOptions options = driver("size");
    options.rows = 20;
    options.columns = 60;
    // Stale values from a shell must not count: the terminal's own size does.
    options.environment = {{"LINES", "25"}, {"COLUMNS", "80"}};
    PtyTerminal terminal(options);
    ASSERT_TRUE(terminal.waitForText(1, "KELDO needs an 80x25 terminal, this one is 60x20: make it")) << terminal.screenText();
    EXPECT_EQ(terminal.screenText().find("TOP LEFT"), std::string::npos);

    terminal.resize(25, 80);
    ASSERT_TRUE(terminal.waitForText(1, "TOP LEFT")) << terminal.screenText();
    ASSERT_TRUE(terminal.waitForText(25, "BOTTOM RIGHT"));
    EXPECT_EQ(terminal.rowText(25).substr(68), "BOTTOM RIGHT");
    EXPECT_EQ(terminal.cell(25, 80).backgroundIndex, 19);

    terminal.resize(24, 100);
    ASSERT_TRUE(terminal.waitForText(1, "this one is 100x24")) << terminal.screenText();

    terminal.resize(30, 100);
    ASSERT_TRUE(terminal.waitForText(1, "TOP LEFT")) << terminal.screenText();
    ASSERT_TRUE(terminal.waitForText(25, "BOTTOM RIGHT"));
    EXPECT_EQ(terminal.cell(1, 1).character, U'T');
    EXPECT_EQ(terminal.rowText(26).find_first_not_of(' '), std::string::npos);
    terminal.send("Q");
    ASSERT_TRUE(terminal.waitExit());
    expectHandedBack(terminal);
}

// The screen that follows the notice on a terminal wider or taller than the console leaves
// nothing of the notice beside it or below it.
TEST_F(ConsoleTerminal, TheScreenAfterTheNoticeKeepsNothingOfIt) {
    PtyOptions options = driver("size");
    options.rows = 24;
    options.columns = 100;
    PtyTerminal terminal(options);
    ASSERT_TRUE(terminal.waitForText(1, "this one is 100x24")) << terminal.screenText();
    terminal.resize(30, 100);
    ASSERT_TRUE(terminal.waitForText(25, "BOTTOM RIGHT")) << terminal.screenText();
    EXPECT_EQ(terminal.rowText(1).substr(0, 8), "TOP LEFT");
    for (int row = 1; row <= 30; ++row) {
        const std::string text = terminal.rowText(row);
        EXPECT_EQ(text.find_first_not_of(' ', row <= 25 ? 80 : 0), std::string::npos) << "row " << row << ": " << text;
    }
    terminal.send("Q");
    ASSERT_TRUE(terminal.waitExit());
    expectHandedBack(terminal);
}

// Standard output redirected: the printed text goes there plain, keys still come from the
// terminal without echo, and not one escape sequence reaches the terminal.
TEST_F(ConsoleTerminal, RedirectedOutputIsPlainText) {
    PtyOptions options = driver("keys");
    options.outputFile = scratch / "screen.txt";
    PtyTerminal terminal(options);
    ASSERT_TRUE(terminal.waitUntil([](const PtyTerminal& t) { return !(t.modes().c_lflag & ECHO); }));
    terminal.send("a\033[A");
    ASSERT_TRUE(terminal.waitUntil([&](const PtyTerminal&) { return keyLog() == "61\n00 48\n"; })) << keyLog();
    termios running = terminal.modes();
    EXPECT_FALSE(running.c_lflag & (ECHO | ICANON | ISIG));
    terminal.send("Q");
    auto status = terminal.waitExit();
    ASSERT_TRUE(status && status->exited && status->code == 0);
    auto echo = [](const std::string& text) { return text + std::string(40 - text.size(), ' '); };
    EXPECT_EQ(scratch.read("screen.txt"), echo("key 1: 61") + echo("key 2: 00 48"));
    EXPECT_EQ(terminal.rawOutput(), "");
    EXPECT_TRUE(sameModes(terminal.modes(), terminal.initialModes()));
}

// With no curses screen up (plain text on a redirected output, or on a terminal that curses does
// not know), the raw keys are the terminal's only change, and a crash puts them back too.
TEST_F(ConsoleTerminal, ACrashInPlainTextPutsTheModesBack) {
    const struct {
        const char* name;
        bool redirected;
        const char* term;
    } cases[] = {{"redirected output", true, "xterm-256color"}, {"unknown terminal", false, "no-such-terminal"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtyOptions options = driver("keys", c.term);
        if (c.redirected) options.outputFile = scratch / "screen.txt";
        PtyTerminal terminal(options);
        ASSERT_TRUE(terminal.waitUntil([](const PtyTerminal& t) { return !(t.modes().c_lflag & ECHO); }));
        EXPECT_FALSE(terminal.modes().c_lflag & (ICANON | ISIG));
        terminal.send("S");
        auto status = terminal.waitExit();
        ASSERT_TRUE(status && status->signalled);
        EXPECT_EQ(status->signal, SIGSEGV);
        EXPECT_TRUE(sameModes(terminal.modes(), terminal.initialModes()));
        EXPECT_FALSE(terminal.altScreen());
    }
}

// Standard input redirected: each byte is a key text of its own, the end of the input ends the
// run in order, and the wait for more input still takes the ending signals.
TEST_F(ConsoleTerminal, RedirectedInputGivesOneByteAKey) {
    PtyOptions options = driver("keys");
    options.inputPipe = true;
    PtyTerminal terminal(options);
    terminal.writeInput("\033[A");
    ASSERT_TRUE(terminal.waitForText(24, "key 3: 41")) << terminal.screenText();
    EXPECT_EQ(keyLog(), "1b\n5b\n41\n");
    EXPECT_TRUE(terminal.altScreen());
    terminal.closeInput();
    auto status = terminal.waitExit();
    ASSERT_TRUE(status && status->exited);
    EXPECT_EQ(status->code, 0);
    expectHandedBack(terminal);

    PtyTerminal waiting(options);
    ASSERT_TRUE(waiting.waitUntil([](const PtyTerminal& t) { return t.altScreen(); }));
    waiting.kill(SIGTERM);
    status = waiting.waitExit();
    ASSERT_TRUE(status && status->exited);
    EXPECT_EQ(status->code, 128 + SIGTERM);
    expectHandedBack(waiting);

    // The terminal gives no keys here, so its Ctrl-C keeps ending the run.
    PtyTerminal interrupted(options);
    ASSERT_TRUE(interrupted.waitUntil([](const PtyTerminal& t) { return t.altScreen(); }));
    EXPECT_FALSE(interrupted.modes().c_lflag & ECHO);
    EXPECT_TRUE(interrupted.modes().c_lflag & ISIG);
    interrupted.send("\x03");
    status = interrupted.waitExit();
    ASSERT_TRUE(status && status->exited);
    EXPECT_EQ(status->code, 128 + SIGINT);
    expectHandedBack(interrupted);
}

TEST_F(ConsoleTerminal, BothStreamsRedirectedRunAsAScript) {
    scratch.write("keys.in", "xy");
    PtyOptions options = driver("keys");
    options.inputFile = scratch / "keys.in";
    options.outputFile = scratch / "screen.txt";
    PtyTerminal terminal(options);
    auto status = terminal.waitExit();
    ASSERT_TRUE(status && status->exited);
    EXPECT_EQ(status->code, 0);
    EXPECT_EQ(keyLog(), "78\n79\n");
    auto echo = [](const std::string& text) { return text + std::string(40 - text.size(), ' '); };
    EXPECT_EQ(scratch.read("screen.txt"), echo("key 1: 78") + echo("key 2: 79"));
    EXPECT_EQ(terminal.rawOutput(), "");
}

// A terminal that curses does not know gets the plain text, with keys read raw all the same.
TEST_F(ConsoleTerminal, AnUnknownTerminalGetsPlainText) {
    for (const std::string term : {"no-such-terminal", "", "dumb"}) {
        SCOPED_TRACE("TERM=" + term);
        PtyTerminal terminal(driver("keys", term));
        terminal.send("a");
        ASSERT_TRUE(terminal.waitUntil([](const PtyTerminal& t) { return t.rawOutput().find("key 1: 61") != std::string::npos; }))
            << terminal.rawOutput();
        terminal.send("Q");
        auto status = terminal.waitExit();
        ASSERT_TRUE(status && status->exited);
        EXPECT_EQ(status->code, 0);
        EXPECT_EQ(terminal.rawOutput().find('\033'), std::string::npos);
        EXPECT_TRUE(sameModes(terminal.modes(), terminal.initialModes()));
    }
}

// SIGTSTP from outside hands the terminal back before the stop (a process group that no shell
// controls, as here, is not stopped by the system and goes straight on); SIGCONT takes it over
// again and draws the whole screen anew.
TEST_F(ConsoleTerminal, SuspendAndContinueHandBackAndRedraw) {
    PtyTerminal terminal(driver("size"));
    ASSERT_TRUE(terminal.waitForText(1, "TOP LEFT"));
    std::size_t before = terminal.rawOutput().size();
    terminal.kill(SIGTSTP);
    ASSERT_TRUE(terminal.waitUntil([&](const PtyTerminal& t) {
        return t.rawOutput().find("\033[?1049h", before) != std::string::npos && t.rowText(25).find("BOTTOM") != std::string::npos;
    })) << terminal.screenText();
    std::string afterStop = terminal.rawOutput().substr(before);
    EXPECT_LT(afterStop.find("\033[?1049l"), afterStop.find("\033[?1049h")) << "not handed back first";
    EXPECT_EQ(terminal.rowText(1).substr(0, 8), "TOP LEFT");

    before = terminal.rawOutput().size();
    terminal.kill(SIGCONT);
    ASSERT_TRUE(terminal.waitUntil([&](const PtyTerminal& t) {
        return t.rawOutput().find("\033[2J", before) != std::string::npos && t.rowText(25).find("BOTTOM") != std::string::npos;
    })) << "no redraw";
    EXPECT_EQ(terminal.rowText(1).substr(0, 8), "TOP LEFT");
    EXPECT_EQ(terminal.rawOutput().find("\033]104", 0), std::string::npos) << "the terminal's palette was reset";
    EXPECT_TRUE(terminal.altScreen());
    terminal.send("Q");
    ASSERT_TRUE(terminal.waitExit());
    expectHandedBack(terminal);
}

// Another program wrote over the screen (a message, a job in the background): a new size and a
// return from a stop are where the whole screen is drawn anew, every cell in its colours,
// though nothing in it changed.
TEST_F(ConsoleTerminal, AResizeOrAResumeDrawsTheWholeScreenAnew) {
    struct Term {
        const char* name;
        bool palette;
    };
    for (const Term term : {Term{"xterm-256color", true}, Term{"linux", false}}) {
        for (const int signal : {SIGWINCH, SIGCONT}) {
            SCOPED_TRACE(std::string(term.name) + ", " + (signal == SIGWINCH ? "SIGWINCH" : "SIGCONT"));
            PtyTerminal terminal(driver("glyphs", term.name));
            ASSERT_TRUE(terminal.waitForText(10, "Bell:"));
            {
                // The driver's own terminal, as any other program of the user's could open it.
                OpenFile other{::open(("/proc/" + std::to_string(terminal.pid()) + "/fd/1").c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC)};
                ASSERT_TRUE(other.isOpen());
                const std::string scribble = "\033[0m\033[H\033[2Jscribbled over";
                ASSERT_EQ(::write(other.fd(), scribble.data(), scribble.size()), static_cast<ssize_t>(scribble.size()));
            }
            ASSERT_TRUE(terminal.waitForText(1, "scribbled over")) << terminal.screenText();
            ASSERT_NE(glyphMismatches(terminal, term.palette), "");

            terminal.kill(signal);
            ASSERT_TRUE(terminal.waitUntil([](const PtyTerminal& t) { return t.rowText(10).rfind("Bell:.", 0) == 0; }))
                << terminal.screenText();
            EXPECT_EQ(glyphMismatches(terminal, term.palette), "") << "codes shown wrong";
            EXPECT_EQ(terminal.screenText().find("scribbled"), std::string::npos) << terminal.screenText();
            terminal.send("Q");
            ASSERT_TRUE(terminal.waitExit());
            expectHandedBack(terminal);
        }
    }
}

// Run as a job under a shell, SIGTSTP stops the program with the terminal handed back; SIGCONT
// takes it over again and draws the whole screen anew.
TEST_F(ConsoleTerminal, ASuspendedJobHandsTheTerminalBackUntilItContinues) {
    PtyOptions options = driver("size");
    options.jobControl = true;
    PtyTerminal terminal(options);
    ASSERT_TRUE(terminal.waitForText(25, "BOTTOM RIGHT")) << terminal.screenText();
    terminal.kill(SIGTSTP);
    ASSERT_TRUE(terminal.waitStop());
    terminal.pump(50);
    expectHandedBack(terminal);

    const std::size_t before = terminal.rawOutput().size();
    terminal.kill(SIGCONT);
    ASSERT_TRUE(terminal.waitUntil([&](const PtyTerminal& t) {
        return t.altScreen() && t.rawOutput().size() > before && t.rowText(25).find("BOTTOM RIGHT") != std::string::npos;
    })) << terminal.screenText();
    EXPECT_EQ(terminal.rowText(1).substr(0, 8), "TOP LEFT");
    EXPECT_FALSE(terminal.cursorVisible());
    EXPECT_FALSE(terminal.modes().c_lflag & ECHO);
    terminal.send("a");
    ASSERT_TRUE(terminal.waitForText(24, "key 1: 61"));
    terminal.send("Q");
    auto status = terminal.waitExit();
    ASSERT_TRUE(status && status->exited);
    EXPECT_EQ(status->code, 0);
    expectHandedBack(terminal);
}

}  // namespace
}  // namespace keldo::test
