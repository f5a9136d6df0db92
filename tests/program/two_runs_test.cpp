// Two runs, one output file: the first holds it for the whole run, a second is refused without
// touching it, and the file ends holding every record of every run that ended in order, whole,
// in that run's order. Real processes on one file: the first on a terminal, the others scripted.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/open_file.h"
#include "generator/alias.h"
#include "screens/selection_page.h"
#include "support/child_process.h"
#include "support/program_run.h"
#include "support/pty_terminal.h"
#include "support/scratch_dir.h"
#include "support/worked_list.h"

namespace keldo {
namespace {

namespace fs = std::filesystem;

const std::string header = "Output from KELDO v2.0, by Jorv Quembrix & Tobb Dallvek\r\n" + std::string(79, '\xC4') + " \r\n";

std::string report(std::string_view text, std::string_view location) {
    return "\r\n" + std::string(text) + " in module KELDO    at address " + std::string(location) + "\r\n";
}

// The first `count` aliases of the ten-word list seeded at `time`, each a record with its CR LF.
std::vector<std::string> recordsAt(const TimeOfDay& time, int count) {
    const WordList words = WordList::fromWords(tenWords);
    RandomSource random;
    seedFromClock(random, time);
    std::vector<std::string> records;
    for (int i = 0; i < count; ++i) records.push_back(composeAlias(words, random).text() + "\r\n");
    return records;
}

std::string joined(const std::vector<std::string>& records) {
    std::string bytes;
    for (const std::string& record : records) bytes += record;
    return bytes;
}

std::string inUseLine(std::string_view name, pid_t holder) {
    return "keldo: " + std::string(name) + ": in use by another keldo run (process " + std::to_string(holder) +
           "); pick another name, or wait for it to end\n";
}

// The holder: a run on a terminal, seeded at 12:34:56, that sends slots A and C of its first page
// and holds the file until it ends. Each record is on the disk once its slot's mark shows.
class Holder {
public:
    Holder(const test::ScratchDir& dir, std::vector<std::string> arguments) {
        test::PtyOptions options;
        options.argv = {test::keldoProgram().string(), "--at", "12:34:56"};
        options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
        options.workingDirectory = dir.path();
        terminal_ = std::make_unique<test::PtyTerminal>(options);
    }

    test::PtyTerminal& terminal() { return *terminal_; }
    pid_t pid() const { return terminal_->pid(); }

    // Waits for the first page and sends slots A and C, each until its mark shows.
    bool sendsItsRecords() {
        if (!terminal_->waitForText(24, "<Esc> to exit")) return false;
        for (const int slot : {1, 3}) {
            terminal_->send(std::string(1, static_cast<char>('a' + slot - 1)));
            const bool marked = terminal_->waitUntil([slot](const test::PtyTerminal& t) {
                return t.cell(slot + 5, 1).backgroundIndex == test::dosColourIndex[4];
            });
            if (!marked) return false;
        }
        return true;
    }

    static std::vector<std::string> records() {
        const std::vector<std::string> page = recordsAt(TimeOfDay{12, 34, 56, 0}, pageSlots);
        return {page[0], page[2]};
    }

private:
    std::unique_ptr<test::PtyTerminal> terminal_;
};

// A scripted run seeded at 01:02:03 that sends every alias of its first page and slot B of its
// second, then leaves.
const std::string scriptedKeys = "zqb\x1b";

std::vector<std::string> scriptedRecords() {
    const std::vector<std::string> pages = recordsAt(TimeOfDay{1, 2, 3, 0}, 2 * pageSlots);
    std::vector<std::string> records(pages.begin(), pages.begin() + pageSlots);
    records.push_back(pages[pageSlots + 1]);
    return records;
}

test::ProgramResult runScripted(const test::ScratchDir& dir, bool append, std::vector<std::string> more = {}) {
    std::vector<std::string> arguments{"--at", "01:02:03"};
    if (append) arguments.push_back("--append");
    arguments.insert(arguments.end(), more.begin(), more.end());
    // It takes a moment; one that waits for the file is ended long before the suite's limit.
    return test::runProgram(test::keldoProgram(), dir.path(), arguments, scriptedKeys, {}, std::chrono::seconds(10));
}

enum class End { esc, terminated, killed };

// The table: the holder replacing or appending, the second run replacing or appending, and how
// the holder ends. While it holds the file, the second run is refused and changes nothing; once
// it has ended in any way, the same run goes through.
TEST(TwoRuns, TheSecondRunIsRefusedUntilTheFirstHasEnded) {
    struct Case {
        const char* name;
        bool firstAppends;
        bool secondAppends;
        End end;
    };
    const Case cases[] = {
        {"replace, then replace", false, false, End::esc},
        {"replace, then append", false, true, End::esc},
        {"append, then replace", true, false, End::esc},
        {"append, then append", true, true, End::esc},
        {"replace, ended by SIGTERM, then append", false, true, End::terminated},
        {"append, ended by SIGTERM, then append", true, true, End::terminated},
        {"append, ended by SIGHUP, then replace", true, false, End::terminated},
        {"append, killed, then append", true, true, End::killed},
        {"replace, killed, then append", false, true, End::killed},
    };
    const std::string before = header + "Earlier Run\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchDir dir;
        dir.write("KELDO.DAT", tenWordList);
        dir.write("NAMES.TXT", before);
        Holder first(dir, c.firstAppends ? std::vector<std::string>{"--append"} : std::vector<std::string>{});
        ASSERT_TRUE(first.sendsItsRecords()) << first.terminal().screenText();

        // The name as the user wrote it, in the line as in every other.
        const test::ProgramResult refused = runScripted(dir, c.secondAppends, {"names.txt"});
        ASSERT_EQ(refused.signal, 0) << "the second run waited for the file";
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_EQ(refused.output, report("Permission denied", "0003:0000"));
        EXPECT_EQ(refused.errors, inUseLine("names.txt", first.pid()));
        std::string afterFirst = c.firstAppends ? before : header;
        afterFirst += joined(Holder::records());
        EXPECT_EQ(dir.read("NAMES.TXT"), afterFirst) << "the refused run changed the file, or the holder's sends "
                                                        "are not on the disk";

        switch (c.end) {
        case End::esc: {
            first.terminal().send("\x1b");
            const auto status = first.terminal().waitExit(10000);
            ASSERT_TRUE(status && status->exited && status->code == 0) << first.terminal().screenText();
            break;
        }
        case End::terminated: {
            const int signal = c.firstAppends && !c.secondAppends ? SIGHUP : SIGTERM;
            first.terminal().kill(signal);
            const auto status = first.terminal().waitExit(10000);
            ASSERT_TRUE(status && status->exited && status->code == 128 + signal) << first.terminal().screenText();
            break;
        }
        case End::killed: {
            first.terminal().kill(SIGKILL);
            const auto status = first.terminal().waitExit(10000);
            // Its records went to the disk as it sent them.
            ASSERT_TRUE(status && status->signalled) << first.terminal().screenText();
            break;
        }
        }
        EXPECT_EQ(dir.read("NAMES.TXT"), afterFirst);

        const test::ProgramResult second = runScripted(dir, c.secondAppends, {"names.txt"});
        EXPECT_EQ(second.exitCode, 0) << second.output << second.errors;
        EXPECT_EQ(second.errors, "");
        EXPECT_EQ(dir.read("NAMES.TXT"), (c.secondAppends ? afterFirst : header) + joined(scriptedRecords()));
    }
}

// A run error lets go of the file as the files are closed, before the exit prompt waits for its
// key: another run need not wait for that key.
TEST(TwoRuns, ARunErrorLetsGoOfTheFileBeforeItsPrompt) {
    test::ScratchDir dir;
    dir.write("KELDO.DAT", tenWordList);
    // Two words too long to stand together: the first page fails once the file is open.
    dir.write("LONG.DAT", std::string(20000, 'A') + "\r\n" + std::string(20000, 'B') + "\r\n");
    Holder first(dir, {"--list", "LONG.DAT"});
    ASSERT_TRUE(first.terminal().waitUntil([](const test::PtyTerminal& t) {
        return t.screenText().find("Hit any key to return to system") != std::string::npos;
    })) << first.terminal().screenText();
    const test::ProgramResult second = runScripted(dir, true);
    EXPECT_EQ(second.exitCode, 0) << second.errors;
    EXPECT_EQ(dir.read("NAMES.TXT"), header + joined(scriptedRecords()));
    // A key once the prompt's pause is over.
    first.terminal().pump(600);
    first.terminal().send("x");
    const auto status = first.terminal().waitExit(10000);
    EXPECT_TRUE(status && status->exited && status->code == 1);
}

// The word list is only read: two runs read one list, each writing its own file. A list that is
// the other run's output file is that run's business; this run refuses it as its own output, as
// the list it reads, before it would come to the lock.
TEST(TwoRuns, TheWordListIsSharedAndOnlyTheOutputFileIsHeld) {
    test::ScratchDir dir;
    dir.write("KELDO.DAT", tenWordList);
    // The holder's file, a KELDO file: a word list as good as any.
    dir.write("NAMES.TXT", header + tenWordList);
    Holder first(dir, {});
    ASSERT_TRUE(first.sendsItsRecords()) << first.terminal().screenText();

    const test::ProgramResult ownFile = runScripted(dir, false, {"out.txt"});
    EXPECT_EQ(ownFile.exitCode, 0) << ownFile.errors;
    EXPECT_EQ(dir.read("OUT.TXT"), header + joined(scriptedRecords()));

    const test::ProgramResult listIsTheHeldFile = runScripted(dir, false, {"--list", "NAMES.TXT"});
    EXPECT_EQ(listIsTheHeldFile.exitCode, 1);
    EXPECT_EQ(listIsTheHeldFile.output, report("File already open", "0003:0000"));
    EXPECT_EQ(listIsTheHeldFile.errors, "keldo: NAMES.TXT: is the word list being read; name another file for the aliases\n");

    first.terminal().send("\x1b");
    const auto status = first.terminal().waitExit(10000);
    ASSERT_TRUE(status && status->exited && status->code == 0);
    EXPECT_EQ(dir.read("NAMES.TXT"), header + joined(Holder::records()));
    EXPECT_EQ(dir.read("KELDO.DAT"), tenWordList);
}

// On the terminal the refused run shows its report, the line that says who holds the file, and
// the prompt, on the normal screen, and hands the terminal back after the key.
TEST(TwoRuns, ARefusedRunOnTheTerminalSaysWhoHoldsTheFile) {
    test::ScratchDir dir;
    dir.write("KELDO.DAT", tenWordList);
    Holder first(dir, {});
    ASSERT_TRUE(first.sendsItsRecords()) << first.terminal().screenText();
    Holder second(dir, {"--append"});
    ASSERT_TRUE(second.terminal().waitUntil([](const test::PtyTerminal& t) {
        return t.screenText().find("Hit any key to return to system") != std::string::npos;
    })) << second.terminal().screenText();
    std::string rows = second.terminal().screenText();
    std::erase(rows, '\n');
    EXPECT_NE(rows.find("Permission denied in module KELDO    at address 0003:0000"), std::string::npos) << rows;
    std::string line = inUseLine("NAMES.TXT", first.pid());
    line.pop_back();
    EXPECT_NE(rows.find(line), std::string::npos) << second.terminal().screenText();
    EXPECT_FALSE(second.terminal().altScreen());
    second.terminal().pump(400);
    second.terminal().send("x");
    const auto refused = second.terminal().waitExit(10000);
    EXPECT_TRUE(refused && refused->exited && refused->code == 1);
    EXPECT_TRUE(test::sameModes(second.terminal().modes(), second.terminal().initialModes()));

    first.terminal().send("\x1b");
    const auto status = first.terminal().waitExit(10000);
    ASSERT_TRUE(status && status->exited && status->code == 0);
    EXPECT_EQ(dir.read("NAMES.TXT"), header + joined(Holder::records()));
}

// Runs started at one moment on one file: each is refused (exit 1, nothing of it in the file) or
// runs through (exit 0), and the file holds the whole records of the runs that went through, each
// run's in one piece. Each run writes many buffers, so that runs writing at once would mix them.
TEST(TwoRuns, RunsStartedAtOnceNeverMixTheirRecords) {
    constexpr int runs = 6;
    constexpr int pages = 120;
    std::string keys;
    for (int page = 0; page < pages; ++page) keys += "zq";
    keys += "\x1b";
    for (const bool append : {true, false}) {
        SCOPED_TRACE(append ? "appending" : "replacing");
        test::ScratchDir dir;
        dir.write("KELDO.DAT", tenWordList);
        dir.write("KEYS", keys);
        std::vector<std::string> blocks;
        for (int run = 0; run < runs; ++run) blocks.push_back(joined(recordsAt(TimeOfDay{1, 0, run, 0}, pages * pageSlots)));

        // Every run waits at the start line until the pipe closes, so that they start together.
        int start[2];
        ASSERT_EQ(::pipe2(start, O_CLOEXEC), 0);
        OpenFile startLine{start[1]};
        std::vector<test::ChildProcess> children;
        for (int run = 0; run < runs; ++run) {
            const std::string program = test::keldoProgram().string();
            const std::string at = "01:00:0" + std::to_string(run);
            const std::string errors = (dir / ("ERRORS" + std::to_string(run))).string();
            test::ChildProcess child = test::ChildProcess::fork();
            if (child.inChild()) {
                ::close(start[1]);
                char ignored;
                while (::read(start[0], &ignored, 1) < 0 && errno == EINTR) {
                }
                const int in = ::open((dir / "KEYS").c_str(), O_RDONLY);
                const int out = ::open("/dev/null", O_WRONLY);
                const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (in < 0 || out < 0 || err < 0 || ::chdir(dir.path().c_str()) != 0) ::_exit(126);
                ::dup2(in, 0);
                ::dup2(out, 1);
                ::dup2(err, 2);
                if (append) {
                    ::execl(program.c_str(), program.c_str(), "--at", at.c_str(), "--append", static_cast<char*>(nullptr));
                } else {
                    ::execl(program.c_str(), program.c_str(), "--at", at.c_str(), static_cast<char*>(nullptr));
                }
                ::_exit(127);
            }
            children.push_back(std::move(child));
        }
        ::close(start[0]);
        startLine.close();

        std::vector<int> through;
        for (int run = 0; run < runs; ++run) {
            SCOPED_TRACE(testing::Message() << "run " << run);
            const std::optional<int> status = children[static_cast<std::size_t>(run)].waitForExit(30000);
            ASSERT_TRUE(status && WIFEXITED(*status)) << "did not end";
            const std::string errors = dir.read("ERRORS" + std::to_string(run));
            if (WEXITSTATUS(*status) == 0) {
                through.push_back(run);
                EXPECT_EQ(errors, "");
            } else {
                EXPECT_EQ(WEXITSTATUS(*status), 1);
                EXPECT_NE(errors.find(": in use by another keldo run"), std::string::npos) << errors;
            }
        }
        ASSERT_FALSE(through.empty());

        const std::string written = dir.read("NAMES.TXT");
        ASSERT_TRUE(written.starts_with(header));
        std::string_view rest = std::string_view(written).substr(header.size());
        if (!append) {
            // Each run replaced what was there: the last to end left its records alone.
            const bool one = std::any_of(through.begin(), through.end(), [&](int run) {
                return rest == blocks[static_cast<std::size_t>(run)];
            });
            EXPECT_TRUE(one) << "not the records of one run whole";
            continue;
        }
        std::vector<int> left = through;
        while (!rest.empty()) {
            const auto whole = std::find_if(left.begin(), left.end(), [&](int run) {
                return rest.starts_with(blocks[static_cast<std::size_t>(run)]);
            });
            if (whole == left.end()) break;
            rest.remove_prefix(blocks[static_cast<std::size_t>(*whole)].size());
            left.erase(whole);
        }
        EXPECT_TRUE(rest.empty()) << "records mixed or cut, " << rest.size() << " bytes from "
                                  << written.size() - rest.size() << " on";
        EXPECT_TRUE(left.empty()) << left.size() << " runs that ended in order are missing";
    }
}

}  // namespace
}  // namespace keldo
