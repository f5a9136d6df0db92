// The output file as the built program leaves it on the disk: a file of another program is never
// replaced unless --force says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "generator/alias.h"
#include "screens/selection_page.h"
#include "support/program_run.h"
#include "support/pty_terminal.h"
#include "support/scratch_dir.h"
#include "support/worked_list.h"

namespace keldo {
namespace {

namespace fs = std::filesystem;

const std::string headerText = "Output from KELDO v2.0, by Jorv Quembrix & Tobb Dallvek";
const std::string header = headerText + "\r\n" + std::string(79, '\xC4') + " \r\n";
const std::string tryHelp = "Try 'keldo --help' for more information.\n";

// The first `pages` pages of the ten-word list at 12:34:56, each alias a record with its CR LF.
std::vector<std::string> recordsAt123456(int pages) {
    const WordList words = WordList::fromWords(tenWords);
    RandomSource random;
    seedFromClock(random, TimeOfDay{12, 34, 56, 0});
    std::vector<std::string> records;
    for (int i = 0; i < pages * pageSlots; ++i) records.push_back(composeAlias(words, random).text() + "\r\n");
    return records;
}

std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string refusalLine(const std::string& name) {
    return "keldo: " + name + ": holds no KELDO aliases, so it is not replaced; to read it as the word list: keldo --list " +
           name + "; to replace it: keldo --force " + name + "\n";
}

// A word list named as the output file, replacing or appending: refused as a command line that
// cannot be carried out, before anything is shown, cut or written.
TEST(OutputFile, AWordListIsNeitherReplacedNorAddedTo) {
    const std::vector<std::vector<std::string>> commands = {
        {"mywords.txt"}, {"-a", "mywords.txt"}, {"mywords.txt", "--append"}, {"--at", "12:34:56", "MYWORDS.TXT"}};
    for (const std::vector<std::string>& arguments : commands) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        test::ScratchDir dir;
        dir.write("KELDO.DAT", tenWordList);
        dir.write("MyWords.txt", tenWordList);
        const test::ProgramResult result = test::runKeldo(dir.path(), arguments, "aZ\x1b");
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.output, "") << "a report or a screen on standard output";
        EXPECT_EQ(result.errors, refusalLine("MyWords.txt"));
        EXPECT_EQ(dir.read("MyWords.txt"), tenWordList);
        EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"KELDO.DAT", "MyWords.txt"}));
    }
}

// On the terminal the refused run leaves at once: no screen, no exit prompt, the terminal as it
// was, the line on standard error.
TEST(OutputFile, ARefusedRunOnTheTerminalWaitsForNoKey) {
    test::ScratchDir dir;
    dir.write("KELDO.DAT", tenWordList);
    dir.write("MyWords.txt", tenWordList);
    test::PtyOptions options;
    options.argv = {test::keldoProgram().string(), "mywords.txt"};
    options.workingDirectory = dir.path();
    test::PtyTerminal terminal(options);
    const auto status = terminal.waitExit(10000);
    ASSERT_TRUE(status && status->exited) << terminal.screenText();
    EXPECT_EQ(status->code, 2);
    std::string line = refusalLine("MyWords.txt");
    line.pop_back();
    std::string rows = terminal.screenText();
    std::erase(rows, '\n');
    EXPECT_NE(rows.find(line), std::string::npos) << terminal.screenText();
    EXPECT_EQ(terminal.screenText().find("Hit any key"), std::string::npos);
    EXPECT_FALSE(terminal.altScreen());
    EXPECT_TRUE(test::sameModes(terminal.modes(), terminal.initialModes()));
    EXPECT_EQ(dir.read("MyWords.txt"), tenWordList);
}

// --force replaces another program's file, or adds to it with -a; KELDO's own files (one an
// editor saved included) and empty files need no --force.
TEST(OutputFile, ForceAndKeldosOwnFilesAreWritten) {
    const std::string alias = recordsAt123456(1)[0];
    const std::string earlier = header + "Earlier Run\r\n";
    struct Case {
        const char* what;
        std::string before;
        std::vector<std::string> options;
        std::string after;
    };
    const Case cases[] = {
        {"a word list, --force", tenWordList, {"--force"}, header + alias},
        {"a word list, -f", tenWordList, {"-f"}, header + alias},
        {"a word list, -f -a", tenWordList, {"-f", "-a"}, tenWordList + alias},
        {"a word list, -af", tenWordList, {"-af"}, tenWordList + alias},
        {"an earlier run's file", earlier, {}, header + alias},
        {"an earlier run's file, -a", earlier, {"-a"}, earlier + alias},
        {"saved by an editor with LF line ends", headerText + "\n" + std::string(79, '\xC4') + " \nOld Pick\n", {},
         header + alias},
        {"the header without a line end", headerText, {}, header + alias},
        {"an empty file", "", {}, header + alias},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ScratchDir dir;
        dir.write("KELDO.DAT", tenWordList);
        dir.write("NAMES.TXT", c.before);
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"--at", "12:34:56"});
        const test::ProgramResult result = test::runKeldo(dir.path(), arguments, "a\x1b");
        EXPECT_EQ(result.exitCode, 0) << result.errors;
        EXPECT_EQ(result.errors, "");
        EXPECT_EQ(dir.read("NAMES.TXT"), c.after);
    }
}

TEST(OutputFile, ForceWithCountOrStatsIsAContradiction) {
    struct Case {
        std::vector<std::string> arguments;
        std::string mode;
    };
    const Case cases[] = {{{"-f", "-n", "3"}, "--count"}, {{"--count=3", "--force"}, "--count"}, {{"--stats", "-f"}, "--stats"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        test::ScratchDir dir;
        dir.write("KELDO.DAT", tenWordList);
        const test::ProgramResult result = test::runKeldo(dir.path(), c.arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(result.errors, "keldo: --force cannot be used with " + c.mode + ", which writes no output file\n" + tryHelp);
        EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"KELDO.DAT"});
    }
}

}  // namespace
}  // namespace keldo
