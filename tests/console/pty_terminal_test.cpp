// The test terminal itself, driven with the shell, so that a failing console test can trust it.
#include "support/pty_terminal.h"

#include <gtest/gtest.h>
#include <signal.h>

#include "support/scratch_dir.h"

namespace keldo::test {
namespace {

// Runs short /bin/sh scripts on a pseudo-terminal and checks what the terminal object reports of
// them: cells, exit status, redirected streams, modes and screen state. Script and test run side
// by side, so a test waits for a known text, state or exit before it checks the result. Scripts
// that must hold a state still end in a sleep or block in a read until the test sends a newline.
PtyOptions shell(const std::string& script) {
    PtyOptions options;
    options.argv = {"/bin/sh", "-c", script};
    return options;
}

TEST(PtyTerminal, ShowsCharactersColoursAndAttributes) {
    PtyTerminal terminal(shell("printf '\\033[38;5;19;48;5;130mA\\033[0;1;5;7mB\\033[0m\\342\\230\\272'; sleep 5"));
    // The smiley is printed last, so once it is in cell 3 the cells of A and B are complete.
    ASSERT_TRUE(terminal.waitUntil([](const PtyTerminal& t) { return t.cell(1, 3).character == U'☺'; }))
        << terminal.screenText();
    TerminalCell a = terminal.cell(1, 1);
    EXPECT_EQ(a.character, U'A');
    EXPECT_EQ(a.foregroundIndex, 19);
    EXPECT_EQ(a.backgroundIndex, 130);
    // In the 256-colour cube 19 - 16 = 3, which is blue level 3 (af); 130 - 16 = 114 = 3*36 + 1*6,
    // which is red level 3 (af) and green level 1 (5f).
    EXPECT_EQ(a.foreground, (TerminalCell::Rgb{0x00, 0x00, 0xaf}));
    EXPECT_EQ(a.background, (TerminalCell::Rgb{0xaf, 0x5f, 0x00}));
    TerminalCell b = terminal.cell(1, 2);
    EXPECT_TRUE(b.bold && b.blink && b.reverse);
    EXPECT_TRUE(b.defaultForeground && b.defaultBackground);
    EXPECT_EQ(b.foregroundIndex, -1);
    EXPECT_EQ(terminal.rowText(1).substr(0, 5), "AB☺");
}

TEST(PtyTerminal, SendsKeysAndReportsTheExitCode) {
    // Raw mode lets head take three bytes without a newline. od puts a space before each byte,
    // hence "got 61".
    PtyTerminal terminal(shell("stty raw -echo; v=$(head -c 3 | od -An -tx1); echo \"got$v\"; exit 3"));
    terminal.send("a\033[");
    ASSERT_TRUE(terminal.waitForText(1, "got 61 1b 5b")) << terminal.screenText();
    auto status = terminal.waitExit();
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 3);
}

TEST(PtyTerminal, ReportsDeathBySignal) {
    // With exec, sleep takes the shell's place, so the signal ends the very process whose status
    // is read.
    PtyTerminal terminal(shell("exec sleep 30"));
    terminal.pump(50);
    terminal.kill(SIGTERM);
    auto status = terminal.waitExit();
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->signalled);
    EXPECT_EQ(status->signal, SIGTERM);
}

TEST(PtyTerminal, RedirectsStandardInputAndOutputToFiles) {
    ScratchDir dir;
    dir.write("in", "from the file\n");
    // Standard error is not redirected, so this line still reaches the terminal.
    PtyOptions options = shell("cat; echo on-the-terminal >&2");
    options.inputFile = dir / "in";
    options.outputFile = dir / "out";
    PtyTerminal terminal(options);
    auto status = terminal.waitExit();
    ASSERT_TRUE(status && status->exited && status->code == 0);
    EXPECT_EQ(dir.read("out"), "from the file\n");
    EXPECT_NE(terminal.rawOutput().find("on-the-terminal"), std::string::npos);
}

TEST(PtyTerminal, FeedsAnInputPipe) {
    PtyOptions options = shell("od -An -tx1");
    options.inputPipe = true;
    PtyTerminal terminal(options);
    terminal.writeInput("Z");
    // od holds back a row of fewer than 16 bytes until end of input, so the pipe must close before
    // "5a" can appear.
    terminal.closeInput();
    ASSERT_TRUE(terminal.waitForText(1, "5a")) << terminal.screenText();
    EXPECT_TRUE(terminal.waitExit());
}

TEST(PtyTerminal, ResizesAndKeepsTheModesTheProgramLeaves) {
    PtyTerminal terminal(shell("read line; stty size; stty -echo -icanon"));
    termios before = terminal.modes();
    EXPECT_TRUE(before.c_lflag & ECHO);
    // The script is held in read until the newline, so stty sees the new size. The echoed newline
    // moves its output to row 2.
    terminal.resize(30, 100);
    terminal.send("\n");
    ASSERT_TRUE(terminal.waitForText(2, "30 100")) << terminal.screenText();
    ASSERT_TRUE(terminal.waitExit());
    termios after = terminal.modes();
    EXPECT_FALSE(after.c_lflag & ECHO);
    EXPECT_FALSE(sameModes(before, after)) << describeModes(after);
}

TEST(PtyTerminal, TracksTheAlternateScreenAndTheCursor) {
    PtyTerminal terminal(shell("printf 'main\\033[?1049h\\033[?25lalt'; read x; printf '\\033[?1049l\\033[?25h'; read y"));
    ASSERT_TRUE(terminal.waitForText(1, "alt"));
    EXPECT_TRUE(terminal.altScreen());
    EXPECT_FALSE(terminal.cursorVisible());
    terminal.send("\n");
    ASSERT_TRUE(terminal.waitUntil([](const PtyTerminal& t) { return !t.altScreen(); }));
    EXPECT_TRUE(terminal.cursorVisible());
    // "alt" was drawn on the other screen, so leaving it brings "main" back intact.
    EXPECT_EQ(terminal.rowText(1).substr(0, 4), "main");
}

}  // namespace
}  // namespace keldo::test
