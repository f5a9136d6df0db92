// The output file as the built program leaves it on the disk: a file of another program is never
// replaced unless --force says so, and every send the screen shows as sent is in the file, whole,
// however the run ends (killed too), each committed to the disk once.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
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

std::string joined(const std::vector<std::string>& records, std::size_t from = 0, std::size_t to = std::string::npos) {
    std::string bytes;
    for (std::size_t i = from; i < records.size() && i < to; ++i) bytes += records[i];
    return bytes;
}

std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The line that refuses the file `name`, replacing it or (`append`) adding to it.
std::string refusalLine(const std::string& name, bool append = false) {
    const std::string list = "; to read it as the word list: keldo --list " + name;
    if (append) {
        return "keldo: " + name + ": holds no KELDO aliases, so they are not added to it" + list +
               "; to add to it all the same: keldo -a --force " + name + "\n";
    }
    return "keldo: " + name + ": holds no KELDO aliases, so it is not replaced" + list + "; to replace it: keldo --force " +
           name + "\n";
}

// A word list named as the output file, replacing or appending: refused as a command line that
// cannot be carried out, before anything is shown, cut or written.
TEST(OutputFile, AWordListIsNeitherReplacedNorAddedTo) {
    const std::vector<std::pair<std::vector<std::string>, bool>> commands = {{{"mywords.txt"}, false},
                                                                              {{"-a", "mywords.txt"}, true},
                                                                              {{"mywords.txt", "--append"}, true},
                                                                              {{"--at", "12:34:56", "MYWORDS.TXT"}, false}};
    for (const auto& [arguments, append] : commands) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        test::ScratchDir dir;
        dir.write("KELDO.DAT", tenWordList);
        dir.write("MyWords.txt", tenWordList);
        const test::ProgramResult result = test::runKeldo(dir.path(), arguments, "aZ\x1b");
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.output, "") << "a report or a screen on standard output";
        EXPECT_EQ(result.errors, refusalLine("MyWords.txt", append));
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
// editor saved included, with its line ends or a byte order mark) and empty files need no --force.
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
        {"saved by an editor with a UTF-8 byte order mark", "\xEF\xBB\xBF" + earlier, {}, header + alias},
        {"saved by an editor with a UTF-8 byte order mark, -a", "\xEF\xBB\xBF" + earlier, {"-a"},
         "\xEF\xBB\xBF" + earlier + alias},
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

// A run on a terminal seeded at 12:34:56 writing OUT.TXT (with `options` before the name).
class TerminalRun {
public:
    TerminalRun(const test::ScratchDir& dir, std::vector<std::string> options) {
        test::PtyOptions pty;
        pty.argv = {test::keldoProgram().string(), "--at", "12:34:56"};
        pty.argv.insert(pty.argv.end(), options.begin(), options.end());
        pty.argv.push_back("out.txt");
        pty.workingDirectory = dir.path();
        terminal_ = std::make_unique<test::PtyTerminal>(pty);
    }

    test::PtyTerminal& terminal() { return *terminal_; }

    bool showsItsPage() { return terminal_->waitForText(24, "<Esc> to exit", 10000); }

    // Types `key` and waits until the slots `slots` (1 to 16) show their marks.
    bool sendsUntilMarked(std::string_view key, const std::vector<int>& slots) {
        terminal_->send(key);
        return terminal_->waitUntil(
            [&](const test::PtyTerminal& t) {
                return std::all_of(slots.begin(), slots.end(), [&](int slot) {
                    return t.cell(slot + 5, 1).backgroundIndex == test::dosColourIndex[4];
                });
            },
            10000);
    }

    bool killed() {
        terminal_->kill(SIGKILL);
        const auto status = terminal_->waitExit(10000);
        return status && status->signalled && status->signal == SIGKILL;
    }

private:
    std::unique_ptr<test::PtyTerminal> terminal_;
};

// A run killed (SIGKILL: no end of its own) right after its marks show: every record the screen
// showed as sent is in the file, whole, in the order sent; killed before any send, the file is as
// it was.
TEST(OutputFile, AKilledRunLeavesEverySendItsScreenShowed) {
    const std::vector<std::string> records = recordsAt123456(1);
    const std::string old = header + "Earlier Run\r\n";
    std::string allButC = records[2];
    for (int slot = 1; slot <= pageSlots; ++slot) {
        if (slot != 3) allButC += records[static_cast<std::size_t>(slot - 1)];
    }
    std::vector<int> all;
    for (int slot = 1; slot <= pageSlots; ++slot) all.push_back(slot);
    struct Case {
        const char* what;
        std::vector<std::string> options;
        std::vector<std::pair<std::string, std::vector<int>>> sends;  // each key, and the marks it shows
        std::string after;
    };
    const Case cases[] = {
        {"no send", {}, {}, old},
        {"no send, appending", {"-a"}, {}, old},
        {"a letter", {}, {{"c", {3}}}, header + records[2]},
        {"a letter, then Z", {}, {{"c", {3}}, {"z", all}}, header + allButC},
        {"Z, appending", {"--append"}, {{"Z", all}}, old + joined(records)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ScratchDir dir;
        dir.write("KELDO.DAT", tenWordList);
        dir.write("OUT.TXT", old);
        TerminalRun run(dir, c.options);
        ASSERT_TRUE(run.showsItsPage()) << run.terminal().screenText();
        for (const auto& [key, marks] : c.sends) {
            ASSERT_TRUE(run.sendsUntilMarked(key, marks)) << key << "\n" << run.terminal().screenText();
        }
        ASSERT_TRUE(run.killed());
        EXPECT_EQ(dir.read("OUT.TXT"), c.after);
    }
}

// A run that sends nothing leaves the header alone in place of the old file, whichever way it
// ends in order: Esc, the end of redirected input, an ending signal, a run error.
TEST(OutputFile, ARunThatSendsNothingWritesTheHeaderAtEveryEnd) {
    const std::string old = header + "Earlier Run\r\n";
    enum class End { esc, endOfInput, terminated, runError };
    for (const End end : {End::esc, End::endOfInput, End::terminated, End::runError}) {
        SCOPED_TRACE(static_cast<int>(end));
        test::ScratchDir dir;
        dir.write("KELDO.DAT", tenWordList);
        dir.write("OUT.TXT", old);
        if (end == End::endOfInput) {
            const test::ProgramResult result = test::runKeldo(dir.path(), {"out.txt"}, "q");
            EXPECT_EQ(result.exitCode, 0);
        } else if (end == End::runError) {
            // Two words too long to stand together: the first page fails once the file is open.
            dir.write("LONG.DAT", std::string(20000, 'A') + "\r\n" + std::string(20000, 'B') + "\r\n");
            const test::ProgramResult result = test::runKeldo(dir.path(), {"--list", "LONG.DAT", "out.txt"});
            EXPECT_EQ(result.exitCode, 1);
        } else {
            TerminalRun run(dir, {});
            ASSERT_TRUE(run.showsItsPage()) << run.terminal().screenText();
            if (end == End::esc) {
                run.terminal().send("\x1b");
            } else {
                run.terminal().kill(SIGTERM);
            }
            const auto status = run.terminal().waitExit(10000);
            ASSERT_TRUE(status && status->exited);
            EXPECT_EQ(status->code, end == End::esc ? 0 : 128 + SIGTERM);
        }
        EXPECT_EQ(dir.read("OUT.TXT"), header);
    }
}

// The calls a run made to commit to the disk, counted by strace(1): one fdatasync for each send
// (a letter, or Z with all it sends), none for keys that send nothing, and one fsync, of the
// folder, for a file the run created; none at all for the screen and other devices.
TEST(OutputFile, EachSendIsCommittedToTheDiskOnce) {
    if (!fs::exists("/usr/bin/strace")) GTEST_SKIP() << "strace is not installed (apt-get install strace): the calls cannot be counted";
    struct Case {
        const char* what;
        std::string tail;
        bool existing;
        std::string keys;
        int dataSyncs;
        int folderSyncs;
    };
    // The sanitizers' leak check cannot run under ptrace(2), which strace uses.
    const char* sanitizerOptions = std::getenv("ASAN_OPTIONS");
    const std::string withoutLeakCheck =
        std::string("ASAN_OPTIONS=") + (sanitizerOptions ? sanitizerOptions : "") + ":detect_leaks=0";
    const Case cases[] = {
        {"a new file", "out.txt", false, "ccZzqa\x1b", 3, 1},
        {"a file there before", "out.txt", true, "ccZzqa\x1b", 3, 0},
        {"a file there before, no send", "out.txt", true, "qq\x1b", 0, 0},
        {"the screen", "scrn:", false, "ccZzqa\x1b", 0, 0},
        {"a character device", "null", false, "ccZzqa\x1b", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ScratchDir dir;
        dir.write("KELDO.DAT", tenWordList);
        if (c.existing) dir.write("OUT.TXT", header);
        fs::create_symlink("/dev/null", dir / "null");
        const test::ProgramResult traced =
            test::runProgram("/usr/bin/strace", dir.path(),
                             {"-f", "-qq", "-e", "trace=fdatasync,fsync", "-o", "TRACE", test::keldoProgram().string(),
                              c.tail},
                             c.keys, {withoutLeakCheck});
        if (traced.exitCode != 0 && dir.read("TRACE").empty()) {
            GTEST_SKIP() << "strace cannot trace here: " << traced.errors;
        }
        EXPECT_EQ(traced.exitCode, 0) << traced.errors;
        const std::string trace = dir.read("TRACE");
        int dataSyncs = 0, folderSyncs = 0;
        for (std::size_t at = 0; (at = trace.find("fdatasync(", at)) != std::string::npos; ++at) ++dataSyncs;
        for (std::size_t at = 0; (at = trace.find(" fsync(", at)) != std::string::npos; ++at) ++folderSyncs;
        EXPECT_EQ(dataSyncs, c.dataSyncs) << trace;
        EXPECT_EQ(folderSyncs, c.folderSyncs) << trace;
    }
}

// A disk that fills in the middle of a send (a file-size limit; the program ignores SIGXFSZ):
// the run reports Disk full, the file ends with the last whole record before that send, and a run
// that appends after it starts a record of its own.
TEST(OutputFile, ADiskThatFillsInASendLeavesTheRecordsBeforeIt) {
    if (!fs::exists("/usr/bin/prlimit")) GTEST_SKIP() << "prlimit (util-linux) is not installed: no limit can be set";
    const std::vector<std::string> records = recordsAt123456(1);
    test::ScratchDir dir;
    dir.write("KELDO.DAT", tenWordList);
    // The header and slot A fit; Z's fifteen records do not.
    const std::string limit = std::to_string(header.size() + records[0].size() + 40);
    const test::ProgramResult full =
        test::runProgram("/usr/bin/prlimit", dir.path(),
                         {"--fsize=" + limit + ":" + limit, test::keldoProgram().string(), "--at", "12:34:56", "out.txt"},
                         "aZ\x1b");
    EXPECT_EQ(full.exitCode, 1) << full.errors;
    EXPECT_NE(full.output.find("\r\nDisk full in module KELDO    at address 0007:0001\r\n"), std::string::npos) << full.output;
    EXPECT_TRUE(full.errors.starts_with("keldo: out.txt: File too large; the aliases not yet written are lost")) << full.errors;
    EXPECT_EQ(dir.read("OUT.TXT"), header + records[0]);

    const test::ProgramResult next = test::runKeldo(dir.path(), {"--at", "12:34:56", "-a", "out.txt"}, "b\x1b");
    EXPECT_EQ(next.exitCode, 0) << next.errors;
    EXPECT_EQ(dir.read("OUT.TXT"), header + records[0] + records[1]);
}

}  // namespace
}  // namespace keldo
