// The whole program with its standard streams redirected: the ends of a run, their reports and
// exit codes, and what they leave in the output file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "base/open_file.h"
#include "generator/alias.h"
#include "support/child_process.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"
#include "support/worked_list.h"

namespace keldo {
namespace {

const std::string header = "Output from KELDO v2.0, by Jorv Quembrix & Tobb Dallvek\r\n" + std::string(79, '\xC4') + " \r\n";

std::string report(std::string_view text, std::string_view location) {
    return "\r\n" + std::string(text) + " in module KELDO    at address " + std::string(location) + "\r\n";
}

TEST(ProgramEnds, AMissingWordListIsReportedAndLeavesAnOldOutputFileAlone) {
    test::ScratchDir dir;
    dir.write("NAMES.TXT", "old content");
    const test::ProgramResult result = test::runKeldo(dir.path(), {});
    EXPECT_EQ(result.output, report("File not found", "0002:0000"));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(dir.read("NAMES.TXT"), "old content");
}

TEST(ProgramEnds, MalformedWordListsEndInTheirReport) {
    struct Case {
        std::string list;
        std::string_view text;
    };
    const Case cases[] = {
        {"A\r\n   ", "Input past end of file"},
        {"A\nB\n" + std::string(40000, 'x'), "Illegal function call"},
        {"Solo\r\n", "No alias can be formed from KELDO.DAT"},
        {"A@\r\nB@\r\nC\r\n", "No alias can be formed from KELDO.DAT"},
        {"A*\r\nB*\r\nC@\r\n", "No alias can be formed from KELDO.DAT"},
        {"", "No alias can be formed from KELDO.DAT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        test::ScratchDir dir;
        dir.write("KELDO.DAT", c.list);
        const test::ProgramResult result = test::runKeldo(dir.path(), {"OUT.TXT"});
        EXPECT_EQ(result.output, report(c.text, "0002:0000"));
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_FALSE(std::filesystem::exists(dir / "OUT.TXT"));
    }
}

// Whatever the case of the list on the disk and of the tail, no file is made beside the list that
// a later run could load in its place.
TEST(ProgramEnds, TheWordListNamedAsOutputIsRefusedAndUnharmed) {
    for (const std::string_view onDisk : {"KELDO.DAT", "keldo.dat", "Keldo.Dat"}) {
        for (const std::string_view tail : {"keldo.dat", "KELDO.DAT", "./Keldo.Dat", ".\\keldo.dat"}) {
            SCOPED_TRACE(testing::Message() << "list " << onDisk << ", tail " << tail);
            test::ScratchDir dir;
            dir.write(onDisk, tenWordList);
            const test::ProgramResult result = test::runKeldo(dir.path(), {std::string(tail)});
            EXPECT_EQ(result.output, report("File already open", "0003:0000"));
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_EQ(dir.read(onDisk), tenWordList);
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
        }
    }
}

TEST(ProgramEnds, EscAsTheFirstKeyLeavesOnlyTheHeader) {
    test::ScratchDir dir;
    dir.write("KELDO.DAT", tenWordList);
    const test::ProgramResult result = test::runKeldo(dir.path(), {}, "\x1b");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(dir.read("NAMES.TXT"), header);
    EXPECT_EQ(result.output.find('\x1b'), std::string::npos) << "no escape sequence in plain output";
}

TEST(ProgramEnds, TheEndOfRedirectedInputIsAnOrderlyEndWithEverySentAlias) {
    test::ScratchDir dir;
    dir.write("KELDO.DAT", tenWordList);
    dir.write("OUT.TXT", header + std::string(2000, 'o') + "\r\n");
    const test::ProgramResult result =
        test::runKeldo(dir.path(), {"out.txt"}, "cCqP", test::fixedClock("12:34:56"));
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.output.find("at address"), std::string::npos);
    // Slot C of the first page, then slot P of the second.
    const WordList words = WordList::fromWords(tenWords);
    RandomSource random;
    seedFromClock(random, TimeOfDay{12, 34, 56, 0});
    std::string secondPageP;
    for (int slot = 1; slot <= 32; ++slot) secondPageP = composeAlias(words, random).text();
    EXPECT_EQ(dir.read("OUT.TXT"), header + "Iron Storm\r\n" + secondPageP + "\r\n");
    EXPECT_NE(result.output.find("C            Iron Storm\r\n"), std::string::npos) << "the page as plain text";
}

TEST(ProgramEnds, WithBothStreamsRedirectedTheScreensArePlainTextWithCrLf) {
    test::ScratchDir dir;
    dir.write("KELDO.DAT", tenWordList);
    const test::ProgramResult result = test::runKeldo(dir.path(), {}, "cZ\x1b", test::fixedClock("12:34:56"));
    EXPECT_EQ(result.exitCode, 0);
    // The title, the first page, then the marks of "c" and "Z" as the items they print.
    EXPECT_EQ(result.output, test::readFile(std::filesystem::path(KELDO_SOURCE_DIR) / "tests/program/golden/plain-session.txt"));
}

// Starts keldo in `directory` with the standard descriptors `closed` closed, as a parent that
// closed them would; standard input is the file KEYS of the folder when it exists, standard
// output the file SCREENS, standard error /dev/null.
test::ChildProcess startWithClosedDescriptors(const std::filesystem::path& directory, std::initializer_list<int> closed) {
    const std::string program = test::keldoProgram().string();
    const std::string keys = (directory / "KEYS").string();
    const std::string screens = (directory / "SCREENS").string();
    test::ChildProcess child = test::ChildProcess::fork();
    if (child.inChild()) {
        const int null = ::open("/dev/null", O_RDWR);
        for (int fd = 0; fd <= 2; ++fd) ::dup2(null, fd);
        ::close(null);
        const int keysFd = ::open(keys.c_str(), O_RDONLY);
        if (keysFd >= 0) {
            ::dup2(keysFd, 0);
            ::close(keysFd);
        }
        const int screensFd = ::open(screens.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (screensFd >= 0) {
            ::dup2(screensFd, 1);
            ::close(screensFd);
        }
        for (int fd : closed) ::close(fd);
        if (::chdir(directory.c_str()) != 0) ::_exit(126);
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return child;
}

// A standard descriptor left closed by the parent is not given to a file of the run: the output
// file holds the header and the aliases sent, never the screen's text, and no NUL bytes.
TEST(ProgramEnds, ClosedStandardDescriptorsAreNotTakenForTheOutputFile) {
    struct Case {
        std::initializer_list<int> closed;
        std::string keys;  // empty: no standard input
    };
    const Case cases[] = {
        {{0, 1}, ""}, {{0, 1, 2}, ""}, {{0}, ""}, {{1}, "zqzqzq"}, {{1, 2}, "zqzqzq"}, {{2}, "zq"},
    };
    for (const Case& c : cases) {
        std::string described;
        for (int fd : c.closed) described += std::to_string(fd) + " ";
        SCOPED_TRACE("closed: " + described + "keys: " + c.keys);
        test::ScratchDir dir;
        // Words long enough that a page's text is written out before the run ends.
        std::string longWords;
        for (const char* word : {"Amber", "Captain*", "Silent.", "Night", "Doctor*", "Wolf."}) {
            longWords += std::string(word) + std::string(150, 'e') + "\r\n";
        }
        dir.write("KELDO.DAT", longWords);
        if (!c.keys.empty()) dir.write("KEYS", c.keys);
        test::ChildProcess child{startWithClosedDescriptors(dir.path(), c.closed)};
        const std::optional<int> status = child.waitForExit(30000);
        ASSERT_TRUE(status.has_value()) << "did not end";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status;
        const std::string written = dir.read("NAMES.TXT");
        EXPECT_EQ(written.substr(0, header.size()), header);
        EXPECT_EQ(written.find('\0'), std::string::npos) << "NUL bytes in the output file";
        std::size_t lines = 0;
        for (std::size_t at = 0; (at = written.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
        const auto sendAlls = static_cast<std::size_t>(std::count(c.keys.begin(), c.keys.end(), 'z'));
        EXPECT_EQ(lines, 2 + 16 * sendAlls) << "the header and the aliases sent, nothing else";
        EXPECT_EQ(written.find("PRESS"), std::string::npos) << "the screen's text in the output file";
    }
}

// A run error with standard error closed (`printf x | keldo 2>&-` where there is no list): its
// line goes to the /dev/null put in the closed descriptor's place, not into a descriptor the run
// opened for itself, and the run ends with its report.
TEST(ProgramEnds, ARunErrorWithStandardErrorClosedEndsWithItsReport) {
    test::ScratchDir dir;
    dir.write("KEYS", "x");
    test::ChildProcess child{startWithClosedDescriptors(dir.path(), {2})};
    const std::optional<int> status = child.waitForExit(10000);
    ASSERT_TRUE(status.has_value()) << "did not end";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << "status " << *status;
    EXPECT_EQ(dir.read("SCREENS"), report("File not found", "0002:0000"));
}

// Starts keldo in `directory` with the file KEYS as standard input and `output` as standard
// output, and `tail` as its command tail and `term` as its TERM when given.
test::ChildProcess startWithOutput(const std::filesystem::path& directory, int output, const char* tail = nullptr,
                                  const char* term = nullptr) {
    const std::string program = test::keldoProgram().string();
    const std::string keys = (directory / "KEYS").string();
    test::ChildProcess child = test::ChildProcess::fork();
    if (child.inChild()) {
        const int keysFd = ::open(keys.c_str(), O_RDONLY);
        const int null = ::open("/dev/null", O_WRONLY);
        if (keysFd < 0 || null < 0 || ::chdir(directory.c_str()) != 0) ::_exit(126);
        ::dup2(keysFd, 0);
        ::dup2(output, 1);
        ::dup2(null, 2);
        if (term != nullptr) ::setenv("TERM", term, 1);
        ::execl(program.c_str(), program.c_str(), tail, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return child;
}

// A standard output whose reader has gone (`keldo | head -1`) takes no screen text, but the run
// goes on to its orderly end and every alias sent reaches the output file.
TEST(ProgramEnds, AStandardOutputWhoseReaderHasGoneDoesNotEndTheRun) {
    test::ScratchDir dir;
    dir.write("KELDO.DAT", tenWordList);
    // Pages enough for their text to be sent on before the end.
    dir.write("KEYS", "z" + std::string(10, 'q') + "a");
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    test::ChildProcess child{startWithOutput(dir.path(), ends[1])};
    ::close(ends[1]);
    const std::optional<int> status = child.waitForExit(30000);
    ASSERT_TRUE(status.has_value()) << "did not end";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status;
    const std::string written = dir.read("NAMES.TXT");
    std::size_t lines = 0;
    for (std::size_t at = 0; (at = written.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
    EXPECT_EQ(lines, 2u + 16u + 1u) << written;
}

// Waits (30 s at most) until `child` sleeps while at least `bytes` wait unread on `reader`, the
// other side of its output: the sign that it waits for room. False when that never comes.
bool asleepWithQueued(const test::ChildProcess& child, int reader, int bytes) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        int queued = 0;
        if (child.asleep() && ::ioctl(reader, FIONREAD, &queued) == 0 && queued >= bytes) return true;
    }
    return false;
}

// A standard output that is a pipe nobody reads fills, and the run waits to write its screen
// text; an ending signal ends that wait and the run, with the alias sent in the output file.
// Every piece of screen text here is an alias of 32 000 bytes, eight pages of the pipe: a blocking
// write of it, begun once the pipe has room for less, sleeps inside write(2) until all of it is
// taken, where no signal held back can end it. The run must write no more than PIPE_BUF at a
// time, after poll(2) found room.
TEST(ProgramEnds, AnEndingSignalEndsTheWaitForAStalledStandardOutput) {
    test::ScratchDir dir;
    std::string longWords;
    for (const char initial : std::string_view("ABCDEFGHIJ")) longWords += initial + std::string(15999, 'e') + "\r\n";
    dir.write("KELDO.DAT", longWords);
    // Slot A, then pages enough to fill the pipe with their text.
    dir.write("KEYS", "a" + std::string(400, 'q'));
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const OpenFile reader{ends[0]};
    // Room for the first page (about 500 KB), so that slot A is sent before the pipe fills.
    ASSERT_GE(::fcntl(ends[1], F_SETPIPE_SZ, 1024 * 1024), 1024 * 1024);
    test::ChildProcess child{startWithOutput(dir.path(), ends[1])};
    ::close(ends[1]);
    // Reading its keys from a file and writing to a pipe with room, the program never sleeps:
    // asleep with text in the pipe, it waits for room.
    ASSERT_TRUE(asleepWithQueued(child, ends[0], 768 * 1024)) << "the pipe never filled";
    ::kill(child.pid(), SIGTERM);
    const std::optional<int> status = child.waitForExit(10000);
    ASSERT_TRUE(status.has_value()) << "the wait went on after the signal";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 128 + SIGTERM) << "status " << *status;
    std::size_t lines = 0;
    const std::string written = dir.read("NAMES.TXT");
    for (std::size_t at = 0; (at = written.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
    EXPECT_EQ(lines, 3u) << "the header and slot A: " << written.substr(0, 200);
}

// A terminal that takes no more (nobody reads its other side), as the output file or as standard
// output: the run waits to write, and an ending signal ends that wait and the run. A write to a
// terminal returns only once all its bytes are taken, whatever poll(2) said before it.
TEST(ProgramEnds, AnEndingSignalEndsTheWaitForATerminalDeviceThatTakesNoMore) {
    for (const bool asOutputFile : {true, false}) {
        SCOPED_TRACE(asOutputFile ? "the output file is the terminal" : "standard output is the terminal");
        test::ScratchDir dir;
        dir.write("KELDO.DAT", tenWordList);
        // Every alias of many pages, more than a terminal holds.
        std::string keys;
        for (int page = 0; page < 2000; ++page) keys += "zq";
        dir.write("KEYS", keys);
        const OpenFile terminal{::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)};
        const int master = terminal.fd();
        ASSERT_GE(master, 0);
        ASSERT_EQ(::grantpt(master), 0);
        ASSERT_EQ(::unlockpt(master), 0);
        const std::string device = ::ptsname(master);
        const int output = asOutputFile ? ::open("/dev/null", O_WRONLY | O_CLOEXEC)
                                        : ::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(output, 0);
        // A terminal that curses cannot drive gets every page as plain text.
        test::ChildProcess child{startWithOutput(dir.path(), output, asOutputFile ? device.c_str() : nullptr, "dumb")};
        ::close(output);
        // Reading its keys from a file, the program never sleeps but to wait for the terminal.
        ASSERT_TRUE(asleepWithQueued(child, master, 1024)) << "the terminal never filled";
        ::kill(child.pid(), SIGTERM);
        const std::optional<int> status = child.waitForExit(10000);
        ASSERT_TRUE(status.has_value()) << "the wait went on after the signal";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 128 + SIGTERM) << "status " << *status;
    }
}

// A word list of a terabyte of NUL bytes and a few words takes minutes to read even at full
// speed; an ending signal sent while it is read ends the run at once, before the output file is
// made.
TEST(ProgramEnds, AnEndingSignalEndsTheLoadOfAHugeListWithNothingCreated) {
    test::ScratchDir dir;
    const std::filesystem::path list = dir / "KELDO.DAT";
    {
        const int fd = ::open(list.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        const bool made = ::ftruncate(fd, off_t{1} << 40) == 0;
        struct stat status {};
        const bool sparse = made && ::fstat(fd, &status) == 0 && status.st_blocks < 2048;
        const std::string words = "Amber*\r\nWolf.\r\nIron\r\nStorm\r\n";
        const bool written = sparse && ::pwrite(fd, words.data(), words.size(), off_t{1} << 40) ==
                                            static_cast<ssize_t>(words.size());
        ::close(fd);
        if (!written) {
            std::filesystem::remove(list);
            GTEST_SKIP() << "this file system cannot make a sparse file of a terabyte";
        }
    }
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        test::ChildProcess child{startWithClosedDescriptors(dir.path(), {})};
        // The list is open once the signals are held: from then on the signal is the program's.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!test::holdsOpen(child.pid(), list) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(test::holdsOpen(child.pid(), list)) << "the list was never opened";
        ::kill(child.pid(), signal);
        const std::optional<int> status = child.waitForExit(60000);
        ASSERT_TRUE(status.has_value()) << "the load went on after the signal";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 128 + signal) << "status " << *status;
        EXPECT_FALSE(std::filesystem::exists(dir / "NAMES.TXT"));
    }
}

}  // namespace
}  // namespace keldo
