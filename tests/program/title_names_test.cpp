// The names on the title through the whole program on a terminal, read back through a real
// terminal emulator: the output file as the run found or made it, shortened to its twenty columns
// and read as the terminal shows it; the list of a stream named as the user named it, and the line
// after Esc for such a list.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "console/utf8_text.h"
#include "support/program_run.h"
#include "support/pty_terminal.h"
#include "support/scratch_dir.h"
#include "support/stream_feed.h"
#include "support/worked_list.h"

namespace keldo {
namespace {

constexpr int red = 4, cyan = 3, black = 0;

// Columns first..last of `row` as UTF-8, each cell's character with its marks; the right half of
// a wide character adds nothing.
std::string cellsText(const test::PtyTerminal& terminal, int row, int first, int last) {
    std::string text;
    for (int column = first; column <= last; ++column) {
        const test::TerminalCell cell = terminal.cell(row, column);
        if (cell.width == 0) continue;
        appendUtf8(text, cell.character);
        for (const char32_t mark : cell.marks) appendUtf8(text, mark);
    }
    return text;
}

// Row 4 from column 61 shows `shown` in red on cyan, then blanks in black on cyan, and the red bar
// under it is whole: the name fits beside its label.
void expectOutputName(const test::PtyTerminal& terminal, const std::string& shown) {
    const int cells = static_cast<int>(cellCount(shown));
    EXPECT_EQ(cellsText(terminal, 4, 61, 80), shown + std::string(20 - cells, ' ')) << terminal.screenText();
    for (int column = 61; column <= 80; ++column) {
        const test::TerminalCell cell = terminal.cell(4, column);
        if (cell.width == 0) continue;
        EXPECT_EQ(cell.foregroundIndex, test::dosColourIndex[column < 61 + cells ? red : black]) << "column " << column;
        EXPECT_EQ(cell.backgroundIndex, test::dosColourIndex[cyan]) << "column " << column;
    }
    EXPECT_EQ(terminal.rowText(5), std::string(80, ' '));
    for (int column = 1; column <= 80; ++column) {
        ASSERT_EQ(terminal.cell(5, column).backgroundIndex, test::dosColourIndex[red]) << "row 5, column " << column;
    }
}

class TitleNames : public testing::Test {
protected:
    TitleNames() {
        dir_.write("KELDO.DAT", tenWordList);
        std::filesystem::create_directories(dir_ / "Picks");
        dir_.write("Picks/out.txt", "");
        std::filesystem::create_directories(dir_ / "party-night/2026/december");
    }

    test::PtyOptions options(const std::vector<std::string>& arguments, std::string locale = "C.UTF-8") {
        test::PtyOptions options;
        options.argv = {test::keldoProgram().string()};
        options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
        options.workingDirectory = dir_.path();
        options.locale = std::move(locale);
        for (const std::string& entry : test::fixedClock("12:34:56")) {
            const std::size_t equals = entry.find('=');
            options.environment.emplace_back(entry.substr(0, equals), entry.substr(equals + 1));
        }
        return options;
    }

    static bool showsPage(const test::PtyTerminal& terminal) {
        return terminal.rowText(21).rfind("P ", 0) == 0 && terminal.rowText(24).find("<Esc> to exit") != std::string::npos;
    }

    // Sends "a" and Esc, and waits for the end.
    static void sendOneAndLeave(test::PtyTerminal& terminal) {
        terminal.send("a");
        terminal.pump(80);
        terminal.send("\x1b");
        const auto status = terminal.waitExit(10000);
        ASSERT_TRUE(status && status->exited && status->code == 0) << terminal.screenText();
    }

    test::ScratchDir dir_;
};

TEST_F(TitleNames, TheOutputFileStandsAsFoundInItsTwentyColumns) {
    // The scratch folder as an absolute path, in the case the lookup finds it in.
    const std::string absolute = dir_.path().string();
    const std::string absoluteGiven = absolute + "/picks/out.txt";
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        std::string locale;
        std::string shown;
    } cases[] = {
        {"a folder in another case on the disk", {"picks/out.txt"}, "C.UTF-8", "Picks/out.txt"},
        {"a new file in folders found in their case", {"party-night/2026/december/my-aliases.txt"}, "C.UTF-8",
         "part\u2026/MY-ALIASES.TXT"},
        {"forty characters where the locale is not UTF-8", {"party-night/2026/december/my-aliases.txt"}, "C",
         "pa.../MY-ALIASES.TXT"},
        {"an absolute path", {absoluteGiven}, "C.UTF-8", absolute.substr(0, 11) + "\u2026/out.txt"},
        {"a last part longer than 19", {"picks/a-very-long-name-for-the-party.txt"}, "C.UTF-8",
         "A-VERY-LON\u2026PARTY.TXT"},
        {"a UTF-8 name on a code page 437 list", {"--encoding=cp437", "\u00E9vil \u2713 name.txt"}, "C.UTF-8",
         "\u00E9VIL \u2713 NAME.TXT"},
        {"a UTF-8 name on a UTF-8 list", {"--encoding=utf-8", "\u00E9vil \u2713 name.txt"}, "C.UTF-8",
         "\u00E9VIL \u2713 NAME.TXT"},
        {"a device", {"scrn:"}, "C.UTF-8", "SCRN:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::PtyTerminal terminal(options(c.arguments, c.locale));
        ASSERT_TRUE(terminal.waitUntil(showsPage)) << terminal.screenText();
        expectOutputName(terminal, c.shown);
        terminal.send("\x1b");
        const auto status = terminal.waitExit(10000);
        ASSERT_TRUE(status && status->exited && status->code == 0) << terminal.screenText();
    }
    EXPECT_TRUE(std::filesystem::exists(dir_ / "party-night/2026/december/MY-ALIASES.TXT"));
    EXPECT_TRUE(std::filesystem::exists(dir_ / "Picks/A-VERY-LONG-NAME-FOR-THE-PARTY.TXT"));
    EXPECT_TRUE(std::filesystem::exists(dir_ / "\u00E9VIL \u2713 NAME.TXT"));
}

// A screen that goes to a pipe gets the name's own bytes beside the list's, and "..." where it is
// shortened: no character of another encoding than the list's joins them.
TEST_F(TitleNames, APlainScreenGetsTheNamesBytesAndThreeDots) {
    const std::vector<std::string> utf8Locale{"LC_ALL=C.UTF-8"};
    const struct {
        std::vector<std::string> arguments;
        std::string line;
    } cases[] = {
        {{"party-night/2026/december/my-aliases.txt"}, "  Output is being written to pa.../MY-ALIASES.TXT\r\n"},
        {{"\xC3\xA9vil \xE2\x9C\x93 name.txt"}, "  Output is being written to \xC3\xA9VIL \xE2\x9C\x93 NAME.TXT\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const test::ProgramResult run = test::runKeldo(dir_.path(), c.arguments, "\x1b", utf8Locale);
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        EXPECT_NE(run.output.find(c.line), std::string::npos) << run.output;
        // The banner beside it in the list's code page 437 bytes.
        EXPECT_NE(run.output.find("\xDB \xDC\xDB\xDF"), std::string::npos);
    }
}

// A list from a stream is named as the user named it, and the line after Esc asks for the same
// list again rather than a --list that cannot be read again; a list named as a file keeps both.
TEST_F(TitleNames, AStreamListIsNamedAsGivenAndAskedForAgain) {
    std::filesystem::create_directory(dir_ / "lists");
    dir_.write("lists/words.txt", tenWordList);
    const std::string again = "keldo: 1 alias written to NAMES.TXT; keldo --at 12:34:56";
    // How the list reaches the run: the file it names, standard input, a pipe the run holds as
    // /dev/fd/N as a process substitution gives it, or the FIFO list.fifo.
    enum class Feed { file, standardInput, descriptor, fifo };
    struct Case {
        const char* what;
        Feed feed;
        std::vector<std::string> arguments;  // "FD" stands for /dev/fd/N
        std::string listName;                // "FD" likewise
        std::string line;
    };
    const Case cases[] = {
        {"- on a pipe", Feed::standardInput, {"--list", "-"}, "stdin", again + " with the same list shows these pages again"},
        {"/dev/stdin on a pipe", Feed::standardInput, {"--list", "/dev/stdin"}, "/dev/stdin",
         again + " with the same list shows these pages again"},
        {"a process substitution", Feed::descriptor, {"--list", "FD"}, "FD",
         again + " with the same list shows these pages again"},
        {"a FIFO, read with --lf", Feed::fifo, {"--lf", "--list", "list.fifo"}, "list.fifo",
         again + " --lf with the same list shows these pages again"},
        {"a file", Feed::file, {"--list", "lists/words.txt"}, "words.txt",
         again + " --list lists/words.txt shows these pages again"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(dir_ / "NAMES.TXT");
        std::optional<test::StreamFeed> feed;
        if (c.feed == Feed::fifo) feed.emplace(dir_ / "list.fifo", tenWordList);
        if (c.feed == Feed::descriptor) feed.emplace(tenWordList);
        // The pipe's reading end, open across the program's start as a shell leaves it open.
        const int inherited = c.feed == Feed::descriptor ? ::fcntl(feed->fd(), F_DUPFD, 60) : -1;
        ASSERT_TRUE(inherited >= 0 || c.feed != Feed::descriptor);
        const std::string descriptorName = "/dev/fd/" + std::to_string(inherited);
        const auto named = [&](std::string text) { return text == "FD" ? descriptorName : text; };
        std::vector<std::string> arguments;
        for (const std::string& argument : c.arguments) arguments.push_back(named(argument));
        test::PtyOptions run = options(arguments);
        run.inputPipe = c.feed == Feed::standardInput;
        test::PtyTerminal terminal(run);
        if (inherited >= 0) ::close(inherited);
        if (c.feed == Feed::standardInput) {
            terminal.writeInput(tenWordList);
            terminal.closeInput();
        }
        ASSERT_TRUE(terminal.waitUntil(showsPage)) << terminal.screenText();
        const std::string countLine = "  There are 10 words in the " + named(c.listName) + " file.";
        EXPECT_EQ(cellsText(terminal, 3, 32, 31 + static_cast<int>(countLine.size())), countLine)
            << terminal.rowText(3);
        sendOneAndLeave(terminal);
        // The rows side by side, so that a line wrapped at the last column reads as one.
        std::string rows = terminal.screenText();
        std::erase(rows, '\n');
        EXPECT_NE(rows.find(c.line), std::string::npos) << terminal.screenText();
        feed.reset();
        std::filesystem::remove(dir_ / "list.fifo");
    }
}

}  // namespace
}  // namespace keldo
