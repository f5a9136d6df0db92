// Where a run's word list comes from: a file, a pipe on standard input (-, /dev/stdin), a process
// substitution (/dev/fd/N), a FIFO; and how large it may be. Each way gives the words the file
// gives, through the whole program: the same aliases, figures, pages and output file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "generator/alias.h"
#include "screens/selection_page.h"
#include "support/program_run.h"
#include "support/pty_terminal.h"
#include "support/scratch_dir.h"
#include "support/stream_feed.h"
#include "support/worked_list.h"

namespace keldo {
namespace {

const std::string header = "Output from KELDO v2.0, by Jorv Quembrix & Tobb Dallvek\r\n" + std::string(79, '\xC4') + " \r\n";

// A list with items of every kind the reader knows: markers, quotes, a comma list, blanks.
const std::string mixedList = tenWordList + "\"Grey, Owl\"\r\n  Pale  \r\nDusk,Dawn*,Frost.\r\n\tTab\r\n";

using Clock = std::chrono::steady_clock;

// Runs `command` (a line for bash, with keldo as "$K" and the list file as "$L") in `directory`,
// ended with all it started at `deadline` if it has not ended by then.
test::ProgramResult inShell(const test::ScratchDir& directory, const std::string& command, const std::string& list,
                            const std::string& input, Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::seconds>(deadline - Clock::now());
    return test::runProgram("/bin/bash", directory.path(),
                            {"-c", "K=\"$0\" L=\"$1\"; " + command, test::keldoProgram().string(), list}, input,
                            {}, std::max(left, std::chrono::seconds(0)));
}

// The plain text of a screen run without the title's line that names the list.
std::string withoutListName(const std::string& screens) {
    std::string text = screens;
    const std::size_t at = text.find("words in the ");
    if (at != std::string::npos) text.erase(at, text.find('\n', at) - at);
    return text;
}

TEST(ListSources, EachWayToGiveTheListGivesWhatTheFileGives) {
    // The runs take a second or two together: a run that hangs (a FIFO nobody opens) fails the
    // test at this deadline, well within ctest's, and is ended with whatever it started.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(60);
    test::ScratchDir dir;
    dir.write("words.txt", mixedList);
    struct Way {
        const char* name;
        std::string command;  // "ARGS" stands for the arguments of the run
    };
    const Way ways[] = {
        {"the file", "exec \"$K\" ARGS --list \"$L\""},
        {"- on a pipe", "cat -- \"$L\" | exec \"$K\" ARGS --list -"},
        {"- on a file", "exec \"$K\" ARGS --list - < \"$L\""},
        {"/dev/stdin on a pipe", "cat -- \"$L\" | exec \"$K\" ARGS --list /dev/stdin"},
        {"a process substitution", "exec \"$K\" ARGS --list <(cat -- \"$L\")"},
        {"a FIFO", "rm -f list.fifo; mkfifo list.fifo; cat -- \"$L\" > list.fifo & exec \"$K\" ARGS --list list.fifo"},
    };
    for (const std::string arguments : {"-n 40 --at 12:34:56", "--stats", "-n 5 --lf --at 1:02"}) {
        std::optional<test::ProgramResult> fromFile;
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(way.name) + ", " + arguments);
            std::string command = way.command;
            command.replace(command.find("ARGS"), 4, arguments);
            const test::ProgramResult result = inShell(dir, command, "words.txt", "", deadline);
            ASSERT_FALSE(result.timedOut) << "not ended by the test's deadline: " << result.errors;
            EXPECT_EQ(result.exitCode, 0) << result.errors;
            EXPECT_EQ(result.errors, "");
            if (!fromFile) {
                fromFile = result;
                EXPECT_NE(result.output, "");
            } else {
                EXPECT_EQ(result.output, fromFile->output);
            }
        }
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "NAMES.TXT")) << "no mode without a screen writes a file";

    // A screen run on a stream that is not standard input takes its keys there, as ever.
    std::optional<test::ProgramResult> screens;
    for (const Way& way : {ways[0], ways[4], ways[5]}) {
        SCOPED_TRACE(way.name);
        std::string command = way.command;
        command.replace(command.find("ARGS"), 4, "--at 12:34:56");
        const test::ProgramResult result = inShell(dir, command, "words.txt", "cz\x1b", deadline);
        ASSERT_FALSE(result.timedOut) << "not ended by the test's deadline: " << result.errors;
        EXPECT_EQ(result.exitCode, 0) << result.errors;
        const std::string file = dir.read("NAMES.TXT");
        std::filesystem::remove(dir / "NAMES.TXT");
        if (!screens) {
            screens = result;
            screens->output = withoutListName(result.output) + file;
            EXPECT_TRUE(file.starts_with(header)) << file;
            EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 2 + pageSlots) << file;
        } else {
            EXPECT_EQ(withoutListName(result.output) + file, screens->output);
        }
    }
}

TEST(ListSources, AStandardInputListNeedsATerminalForTheKeysOfAScreenRun) {
    // The tests run the program without a controlling terminal. A list named by a name of
    // standard input was named as a file already: its line says what else to do.
    const struct {
        const char* list;
        const char* errors;
    } cases[] = {
        {"-",
         "keldo: the word list comes from standard input, so the keys would have to come from the terminal, and "
         "this run has none (/dev/tty: No such device or address); name the list as a file, or use -n or --stats, "
         "which take no keys\n"},
        {"/dev/stdin",
         "keldo: the word list /dev/stdin is standard input too, so the keys would have to come from the terminal, "
         "and this run has none (/dev/tty: No such device or address); take standard input from elsewhere, or use "
         "-n or --stats, which take no keys\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        test::ScratchDir dir;
        const test::ProgramResult refused = test::runKeldo(dir.path(), {"--list", c.list}, tenWordList);
        EXPECT_EQ(refused.exitCode, 2);
        EXPECT_EQ(refused.output, "");
        EXPECT_EQ(refused.errors, c.errors);
        EXPECT_FALSE(std::filesystem::exists(dir / "NAMES.TXT"));
        const test::ProgramResult count = test::runKeldo(dir.path(), {"--list", c.list, "-n", "3"}, tenWordList);
        EXPECT_EQ(count.exitCode, 0) << count.errors;
        EXPECT_EQ(std::count(count.output.begin(), count.output.end(), '\n'), 3);
    }
}

class StandardInputList : public testing::Test {
protected:
    test::PtyOptions options(std::vector<std::string> arguments) {
        test::PtyOptions options;
        options.argv = {test::keldoProgram().string()};
        options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
        options.workingDirectory = dir_.path();
        return options;
    }

    static bool showsPage(const test::PtyTerminal& terminal) {
        return terminal.rowText(21).rfind("P ", 0) == 0 && terminal.rowText(24).find("<Esc> to exit") != std::string::npos;
    }

    test::ScratchDir dir_;
};

// The list on standard input, the keys typed at the terminal: the run is the run of the file.
TEST_F(StandardInputList, TakesItsKeysFromTheTerminal) {
    // The page of the list read from a file.
    dir_.write("words.txt", mixedList);
    OpenFile file;
    ListSource source;
    source.file = (dir_ / "words.txt").string();
    const WordList fromFile = loadWordList(file, source);
    ASSERT_EQ(fromFile.count(), 16);
    RandomSource random;
    seedFromClock(random, {12, 34, 56, 0});
    std::vector<std::string> page;
    for (int slot = 0; slot < pageSlots; ++slot) page.push_back(composeAlias(fromFile, random).text());

    // Standard input a pipe, or the list file itself redirected: either way no key is read from it.
    for (const auto& [name, redirected] :
         {std::pair{"-", false}, std::pair{"/dev/stdin", false}, std::pair{"-", true}, std::pair{"/dev/stdin", true}}) {
        SCOPED_TRACE(std::string(name) + (redirected ? " on the file" : " on a pipe"));
        std::filesystem::remove(dir_ / "NAMES.TXT");
        test::PtyOptions given = options({"--at", "12:34:56", "--list", name});
        if (redirected) {
            given.inputFile = dir_ / "words.txt";
        } else {
            given.inputPipe = true;
        }
        test::PtyTerminal terminal(given);
        if (!redirected) {
            terminal.writeInput(mixedList);
            terminal.closeInput();
        }
        ASSERT_TRUE(terminal.waitUntil(showsPage)) << terminal.screenText();
        // A stream is named as it was given: "stdin" for -.
        const std::string listName = std::string(name) == "-" ? "stdin" : name;
        EXPECT_NE(terminal.rowText(3).find("There are 16 words in the " + listName + " file."), std::string::npos)
            << terminal.rowText(3);
        for (int slot = 0; slot < pageSlots; ++slot) {
            const std::string& alias = page[static_cast<std::size_t>(slot)];
            EXPECT_EQ(terminal.rowText(6 + slot).substr(13, alias.size()), alias);
        }
        terminal.send("b");
        terminal.pump(80);
        terminal.send("\x1b");
        const auto status = terminal.waitExit(10000);
        ASSERT_TRUE(status && status->exited && status->code == 0) << terminal.screenText();
        EXPECT_EQ(dir_.read("NAMES.TXT"), header + page[1] + "\r\n");
        EXPECT_TRUE(test::sameModes(terminal.modes(), terminal.initialModes()));
    }
}

// The list kept open is standard input's file: naming it as the output file is refused as naming
// the list file always was, and it is left unharmed.
TEST_F(StandardInputList, IsRefusedAsTheOutputFile) {
    dir_.write("NAMES.TXT", tenWordList);
    test::PtyOptions redirected = options({"--list", "-"});
    redirected.inputFile = dir_ / "NAMES.TXT";
    test::PtyTerminal terminal(redirected);
    // The report stands on the terminal, where the keys come from: so does the exit prompt.
    ASSERT_TRUE(terminal.waitUntil([](const test::PtyTerminal& t) {
        return t.rawOutput().find("Hit any key to return to system") != std::string::npos;
    })) << terminal.screenText();
    EXPECT_NE(terminal.rawOutput().find("File already open in module KELDO    at address 0003:0000"), std::string::npos);
    EXPECT_NE(terminal.rawOutput().find("keldo: NAMES.TXT: is the word list being read"), std::string::npos);
    terminal.pump(400);
    terminal.send("x");
    const auto status = terminal.waitExit(10000);
    ASSERT_TRUE(status && status->exited) << terminal.screenText();
    EXPECT_EQ(status->code, 1);
    EXPECT_EQ(dir_.read("NAMES.TXT"), tenWordList);
}

TEST(ListSources, AFifoNamedAsTheOutputFileIsTheListAndRefused) {
    test::ScratchDir dir;
    const test::StreamFeed feed(dir / "fifo", tenWordList);
    const test::ProgramResult result = test::runKeldo(dir.path(), {"--list", "fifo", "fifo"}, "a\x1b");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.output.find("File already open"), std::string::npos) << result.output;
    EXPECT_EQ(result.errors, "keldo: fifo: is the word list being read; name another file for the aliases\n");
}

TEST(ListSources, ErrorsNameTheStreamAsTheUserGaveIt) {
    test::ScratchDir dir;
    const struct {
        std::vector<std::string> arguments;
        std::string input;
        std::string errors;
    } cases[] = {
        {{"-n", "1", "--list", "-"}, "A\r\n   ",
         "keldo: standard input: the file ends in blanks where a word should begin; delete the blanks after its last word\n"},
        {{"--stats", "--list", "-", "--encoding=utf-8"}, "caf\x82\r\n",
         "keldo: standard input: word 1 is not valid UTF-8 at its byte 4 (0x82); name its encoding with "
         "--encoding=cp437, latin1 or cp1252\n"},
        {{"-n", "1", "--list", "/dev/stdin"}, "Solo\r\n",
         "keldo: /dev/stdin: no alias can be formed: the list has fewer than two words that do not end in '@' (1 of 1)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const test::ProgramResult result = test::runKeldo(dir.path(), c.arguments, c.input);
        EXPECT_NE(result.exitCode, 0);
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(result.errors, c.errors);
    }
    // KELDO.DAT itself is read as a regular file only.
    ASSERT_EQ(::mkfifo((dir / "KELDO.DAT").c_str(), 0600), 0);
    const test::ProgramResult fifo = test::runKeldo(dir.path(), {"-n", "1"});
    EXPECT_EQ(fifo.exitCode, 1);
    EXPECT_EQ(fifo.errors, "keldo: KELDO.DAT: is not a regular file; --list reads a pipe or a device\n");
}

// The generator's draw by its own arithmetic: the state seeded from a time of day, stepped, and
// ((x * n) >> 24) + 1 with the exact product.
class Draw {
public:
    Draw(int hour, int minute, int second) {
        const double seed = hour * 10000 + minute * 100 + second;
        const std::uint64_t pattern = std::bit_cast<std::uint64_t>(seed);
        state_ = static_cast<std::uint32_t>(((pattern >> 48) ^ (pattern >> 32)) & 0xFFFF) << 8;
    }
    std::uint64_t next(std::uint64_t n) {
        state_ = (state_ * 16598013u + 12820163u) & 0xFFFFFF;
        return ((state_ * n) >> 24) + 1;
    }

private:
    std::uint32_t state_;
};

// A list far larger than KELDO.DAT may be: its count on the title screen, and its pages, whose
// word numbers come from the whole range.
TEST(ListSources, ABigListGivesThePagesOfTheDrawWithItsCount) {
    constexpr std::uint64_t n = 1048583;  // just beyond 2^20
    std::string content;
    content.reserve(n * 11);
    for (std::uint64_t i = 1; i <= n; ++i) content += "w" + std::to_string(i) + "\r\n";
    test::ScratchDir dir;
    dir.write("big.txt", content);

    std::uint64_t highest = 0;
    for (const auto& [hour, minute, second] : {std::tuple{0, 0, 0}, std::tuple{12, 34, 56}, std::tuple{23, 59, 59}}) {
        char at[16];
        std::snprintf(at, sizeof at, "%02d:%02d:%02d", hour, minute, second);
        SCOPED_TRACE(at);
        Draw draw(hour, minute, second);
        std::string expected;
        for (int alias = 0; alias < 200; ++alias) {
            std::uint64_t r1, r2;
            do {
                r1 = draw.next(n);
                r2 = draw.next(n);
            } while (r1 == r2);
            highest = std::max({highest, r1, r2});
            expected += "w" + std::to_string(r1) + " w" + std::to_string(r2) + "\n";
        }
        const test::ProgramResult count = test::runKeldo(dir.path(), {"-n", "200", "--at", at, "--list", "big.txt"});
        EXPECT_EQ(count.exitCode, 0) << count.errors;
        EXPECT_EQ(count.output, expected);

        // The first page of the screen run is the first sixteen of them.
        const test::ProgramResult screens = test::runKeldo(dir.path(), {"--at", at, "--list", "big.txt"}, "\x1b");
        EXPECT_EQ(screens.exitCode, 0) << screens.errors;
        EXPECT_NE(screens.output.find("There are 1048583 words in the big.txt file."), std::string::npos);
        std::size_t line = 0;
        for (int slot = 0; slot < pageSlots; ++slot) {
            const std::size_t end = expected.find('\n', line);
            const std::string letter(1, static_cast<char>('A' + slot));
            EXPECT_NE(screens.output.find(letter + "            " + expected.substr(line, end - line) + "\r\n"),
                      std::string::npos)
                << slot;
            line = end + 1;
        }
    }
    EXPECT_GT(highest, n / 2) << "the draws reach the upper half of the list";

    // Without --list the same list is refused, and the line says how to read it.
    std::filesystem::rename(dir / "big.txt", dir / "KELDO.DAT");
    const test::ProgramResult plain = test::runKeldo(dir.path(), {}, "\x1b");
    EXPECT_EQ(plain.exitCode, 1);
    EXPECT_EQ(plain.output, "\r\nSubscript out of range in module KELDO    at address 0002:0000\r\n");
    EXPECT_EQ(plain.errors, "keldo: KELDO.DAT: 1048583 words, more than the 16383 a list may hold; keldo --list "
                            "KELDO.DAT reads lists of up to 16 777 215 words\n");
    // Its reachable pairs are millions of draws sorted: a quarter of a minute in the sanitizers' build.
    const test::ProgramResult named = test::runProgram(test::keldoProgram(), dir.path(), {"--stats", "--list", "KELDO.DAT"},
                                                       "", {}, std::chrono::seconds(120));
    EXPECT_EQ(named.exitCode, 0) << named.errors;
    EXPECT_EQ(named.output.substr(0, named.output.find("pairs reachable")),
              "words: 1048583\nencoding: CP437\nplain words: 1048583\nlead words: 0\ntail words: 0\n"
              "excluded words: 0\npairs allowed: 1099525259306\n");
}

}  // namespace
}  // namespace keldo
