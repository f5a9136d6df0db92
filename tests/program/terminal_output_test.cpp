// What the program sends a terminal besides the screen's cells, in a pseudo-terminal read back
// through libvterm: a bell for each bell a page prints, with curses and with plain text.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/program_run.h"
#include "support/pty_terminal.h"
#include "support/scratch_dir.h"

namespace keldo {
namespace {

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

}  // namespace
}  // namespace keldo
