// What the program sends a terminal besides the screen's cells, in a pseudo-terminal read back
// through libvterm: a bell for each bell a page prints, with curses and with plain text; and on a
// terminal curses cannot drive, where the pages scroll by as plain text, the key help after each
// page.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/program_run.h"
#include "support/pty_terminal.h"
#include "support/scratch_dir.h"
#include "support/worked_list.h"

namespace keldo {
namespace {

const std::string keysHelp =
    "   PRESS <A-P> to send selection to file, <Z> to send all selections to file,\n"
    "                 <Esc> to exit, or any other key for more selections.";

test::PtyOptions keldoOn(const test::ScratchDir& dir, const std::string& term) {
    test::PtyOptions options;
    options.argv = {test::keldoProgram().string()};
    options.workingDirectory = dir.path();
    options.term = term;
    for (const std::string& entry : test::fixedClock("12:34:56")) {
        const std::size_t equals = entry.find('=');
        options.environment.emplace_back(entry.substr(0, equals), entry.substr(equals + 1));
    }
    return options;
}

// Types one key and lets the program take it alone, so that an Esc is never read as the prefix
// of the next key.
void type(test::PtyTerminal& terminal, std::string_view key) {
    terminal.send(key);
    terminal.pump(80);
}

void expectOrderlyExit(test::PtyTerminal& terminal) {
    const auto status = terminal.waitExit(10000);
    ASSERT_TRUE(status) << "still running; the output:\n" << terminal.rawOutput();
    EXPECT_TRUE(status->exited && status->code == 0) << "signal " << status->signal << ", code " << status->code;
}

// What the terminal was sent, its line ends as LF alone (the terminal's output processing adds a
// CR of its own to the program's CR LF).
std::string linesOf(const test::PtyTerminal& terminal) {
    std::string lines = terminal.rawOutput();
    std::erase(lines, '\r');
    return lines;
}

int count(const std::string& text, std::string_view part) {
    int found = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++found;
    return found;
}

// Every alias of this list is "Ding", its bell, a blank and "Dong": sixteen bells a page.
TEST(Bells, EachBellAPagePrintsRingsOnCursesAndOnPlainText) {
    const struct {
        const char* presenter;
        std::string term;
    } cases[] = {{"curses", "xterm-256color"}, {"plain text on a terminal", "dumb"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.presenter);
        test::ScratchDir dir;
        dir.write("KELDO.DAT", "Ding\x07*\r\nDong.\r\n");
        test::PtyTerminal terminal(keldoOn(dir, c.term));
        ASSERT_TRUE(terminal.waitUntil([](const test::PtyTerminal& t) { return t.bells() >= 16; }))
            << "bells: " << terminal.bells() << "\n" << terminal.rawOutput();
        terminal.pump(200);
        EXPECT_EQ(terminal.bells(), 16);
        type(terminal, "q");
        ASSERT_TRUE(terminal.waitUntil([](const test::PtyTerminal& t) { return t.bells() >= 32; }))
            << "bells: " << terminal.bells();
        type(terminal, "\x1b");
        expectOrderlyExit(terminal);
        EXPECT_EQ(terminal.bells(), 32);
    }
}

// The title shows the key help above the first page, once; on a terminal that scrolls, each page
// ends with it again, and the cursor waits on the line under it. A key that sends an alias
// scrolls nothing and brings no copy.
TEST(PlainTextOnATerminal, EachPageEndsWithTheKeyHelp) {
    for (const std::string term : {"dumb", "no-such-terminal"}) {
        SCOPED_TRACE("TERM=" + term);
        test::ScratchDir dir;
        dir.write("KELDO.DAT", tenWordList);
        test::PtyTerminal terminal(keldoOn(dir, term));
        const std::string pageEnd = "P            Iron Wolf\n" + std::string(80, ' ') + "\n" + keysHelp + "\n";
        ASSERT_TRUE(terminal.waitUntil([&](const test::PtyTerminal& t) {
            return linesOf(t).find(pageEnd) != std::string::npos;
        })) << terminal.rawOutput();
        type(terminal, "c");
        type(terminal, "q");
        ASSERT_TRUE(terminal.waitUntil([](const test::PtyTerminal& t) { return count(linesOf(t), keysHelp) >= 3; }))
            << terminal.rawOutput();
        type(terminal, "\x1b");
        expectOrderlyExit(terminal);
        const std::string output = linesOf(terminal);
        EXPECT_EQ(count(output, keysHelp), 3) << output;
        EXPECT_EQ(count(output, std::string(80, ' ') + "\n" + keysHelp + "\n"), 2) << output;
        EXPECT_NE(output.find(keysHelp + "\nC \nA   "), std::string::npos) << output;
    }
}

// The run hands the terminal back with the line it left open ended: the line after Esc stands on
// a line of its own, and after a line that was ended already no blank line comes.
TEST(PlainTextOnATerminal, TheLineAfterEscStandsAlone) {
    const std::string again = "keldo --at 12:34:56 shows these pages again\n";
    struct Case {
        const char* what;
        std::string keys;
        std::string lines;  // where the output ends
    };
    const Case cases[] = {
        {"an alias sent, then Esc", "a\x1b", "\nA \nkeldo: 1 alias written to NAMES.TXT; " + again},
        {"Esc at once", "\x1b", keysHelp + "\nkeldo: 0 aliases written to NAMES.TXT; " + again},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ScratchDir dir;
        dir.write("KELDO.DAT", tenWordList);
        test::PtyTerminal terminal(keldoOn(dir, "dumb"));
        ASSERT_TRUE(terminal.waitUntil([](const test::PtyTerminal& t) {
            return linesOf(t).find("P            Iron Wolf") != std::string::npos;
        })) << terminal.rawOutput();
        for (const char key : c.keys) type(terminal, std::string(1, key));
        expectOrderlyExit(terminal);
        const std::string output = linesOf(terminal);
        EXPECT_TRUE(output.ends_with(c.lines)) << output;
    }
}

// Standard output redirected, keys typed at the terminal with the screen waiting for each: the
// file holds the screens as printed, the key help once, where the title prints it.
TEST(PlainTextOnATerminal, AFileGetsTheKeyHelpOnlyWithTheTitle) {
    test::ScratchDir dir;
    dir.write("KELDO.DAT", tenWordList);
    test::PtyOptions options = keldoOn(dir, "xterm-256color");
    options.outputFile = dir.path() / "screens.txt";
    test::PtyTerminal terminal(options);
    ASSERT_TRUE(terminal.waitUntil([&](const test::PtyTerminal&) {
        return dir.read("screens.txt").find("P            Iron Wolf") != std::string::npos;
    }));
    type(terminal, "q");
    ASSERT_TRUE(terminal.waitUntil([&](const test::PtyTerminal&) {
        return count(dir.read("screens.txt"), "P            ") == 2;
    })) << dir.read("screens.txt");
    type(terminal, "\x1b");
    expectOrderlyExit(terminal);
    std::string screens = dir.read("screens.txt");
    std::erase(screens, '\r');
    EXPECT_EQ(count(screens, keysHelp), 1) << screens;
    EXPECT_NE(screens.find(keysHelp + "\nA   "), std::string::npos) << screens;
    EXPECT_EQ(screens.find('\a'), std::string::npos);
}

}  // namespace
}  // namespace keldo
