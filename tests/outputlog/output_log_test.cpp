#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <grp.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/deadline.h"
#include "base/file_lock.h"
#include "base/open_file.h"
#include "base/run_error.h"
#include "outputlog/output_log.h"
#include "outputlog/output_target.h"
#include "support/call_deadline.h"
#include "support/child_process.h"
#include "support/child_run.h"
#include "support/disk_layout.h"
#include "support/scratch_dir.h"

namespace keldo {

namespace {

// The screen device as the lines it was given.
struct RecordedLines final : LineSink {
    std::vector<std::string> lines;
    void writeLine(std::string_view text) override { lines.emplace_back(text); }
};

// The terminal program's hook: each send committed to the disk.
struct DiskCommit final : SendCommitHook {
    void sendCommitted(OutputLog& log) override { commitToDisk(log); }
};

}  // namespace
namespace {

namespace fs = std::filesystem;
using test::ChildEnd;
using test::childNotPermitted;
using test::childSetUpFailed;
using test::childThrew;
using test::inChild;
using test::ScratchDir;

const std::string headerLines = "Output from KELDO v2.0, by Jorv Quembrix & Tobb Dallvek\r\n" +
                                std::string(79, '\xC4') + " \r\n";

std::string logContent(const std::vector<std::string>& records) {
    std::string content = headerLines;
    for (const std::string& record : records) content += record + "\r\n";
    return content;
}

// In a child: gives up root for the user and group nobody, who owns `directory`, so that
// permission bits apply as for any user. False when that cannot be done.
bool becomeNobody(const fs::path& directory) {
    constexpr uid_t nobody = 65534;
    if (::geteuid() != 0) return true;  // permission bits already apply
    return ::chown(directory.c_str(), nobody, nobody) == 0 && ::setgroups(0, nullptr) == 0 &&
           ::setgid(nobody) == 0 && ::setuid(nobody) == 0;
}

// In a child: a mount namespace of its own with a fresh tmpfs at `directory`; the mount goes when
// the child ends. False when the system does not allow it.
bool mountTmpfs(const char* directory, const char* options, unsigned long flags = 0) {
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           (::mkdir(directory, 0755) == 0 || errno == EEXIST) &&
           ::mount("keldo-test", directory, "tmpfs", flags, options) == 0;
}

std::vector<std::string> entries(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Each test works in its own scratch folder, made the current directory: the log takes its name
// relative to it, as the program does.
class OutputLogTest : public testing::Test {
protected:
    OutputLogTest() : home_(fs::current_path()) { fs::current_path(scratch_.path()); }
    ~OutputLogTest() override { fs::current_path(home_); }

    // Opens the log named by `tail`; the run error raised, 0 when it opened (the log is closed
    // again).
    int openingError(std::string_view tail, bool force = false) {
        OutputLog log;
        try {
            openOutputLog(log, tail, wordList_, screen_, {}, false, force);
        } catch (const RunError& failure) {
            EXPECT_FALSE(log.isOpen());
            return failure.number;
        }
        closeOutputLog(log);
        return 0;
    }

    // Puts a word list KELDO.DAT in the folder and holds it open, as the loader leaves it.
    void holdWordList(std::string_view content) {
        scratch_.write("KELDO.DAT", content);
        wordList_ = OpenFile{::open("KELDO.DAT", O_RDONLY | O_CLOEXEC)};
        ASSERT_TRUE(wordList_.isOpen());
    }

    fs::path home_;
    ScratchDir scratch_;
    OpenFile wordList_;
    RecordedLines screen_;
};

TEST(OutputFileName, FormedFromTheTail) {
    struct Case {
        std::string_view tail;
        std::string_view name;
    };
    const Case cases[] = {
        {"", "NAMES.TXT"},
        {"out.txt", "OUT.TXT"},
        {"  out.txt", "OUT.TXT"},
        {"out.txt  ", "OUT.TXT"},
        {"  my out.txt  ", "MY OUT.TXT"},
        {"out.txt \r ", "OUT.TXT"},
        {"   ", "NAMES.TXT"},
        {"my own names.txt", "MY OWN NAMES.TXT"},
        {"\tout.txt", "\tOUT.TXT"},  // only blanks are dropped
        {"`az{@AZ[", "`AZ{@AZ["},     // the bytes next to a-z stay as they are
        {"na\xC3\xAFve.txt", "NA\xC3\xAFVE.TXT"},
        {"out.txt\rmore", "OUT.TXT"},
        {"out.txt\t ", "OUT.TXT\t"},  // only blanks are dropped: a tab stays
        {std::string_view("out.txt\0more", 12), "OUT.TXT"},
        {"\r", "NAMES.TXT"},
        {"scrn:", "SCRN:"},
        {"Cons:", "CONS:"},
        {"com1:9600,n,8,1", "COM1:9600,N,8,1"},
        {"  lpt1:bin", "LPT1:BIN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tail \"" << c.tail << "\"");
        EXPECT_EQ(formOutputFileName(c.tail), c.name);
    }
}

TEST_F(OutputLogTest, NothingSentLeavesTheTwoHeaderLines) {
    OutputLog log;
    EXPECT_EQ(openOutputLog(log, "", wordList_, screen_), "NAMES.TXT");
    EXPECT_TRUE(log.isOpen());
    closeOutputLog(log);
    EXPECT_FALSE(log.isOpen());
    EXPECT_EQ(scratch_.read("NAMES.TXT").size(), 139u);
    EXPECT_EQ(scratch_.read("NAMES.TXT"), headerLines);
}

TEST_F(OutputLogTest, TwoAliasesMake156Bytes) {
    OutputLog log;
    EXPECT_EQ(openOutputLog(log, "out.txt", wordList_, screen_), "OUT.TXT");
    appendAlias(log, "Ann Lee");
    appendAlias(log, "Bo Ray");
    closeOutputLog(log);
    const std::string written = scratch_.read("OUT.TXT");
    EXPECT_EQ(written.size(), 156u);
    EXPECT_EQ(written, logContent({"Ann Lee", "Bo Ray"}));
}

TEST_F(OutputLogTest, FileIsNamedAsFormed) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"  out.txt", "OUT.TXT"},
        {"out.txt  ", "OUT.TXT"},
        {"  my names.txt ", "MY NAMES.TXT"},
    };
    for (const auto& [tail, file] : cases) {
        SCOPED_TRACE(testing::Message() << "tail \"" << tail << "\"");
        for (const std::string& name : entries(scratch_.path())) fs::remove(name);
        EXPECT_EQ(openingError(tail), 0);
        EXPECT_EQ(entries(scratch_.path()), std::vector<std::string>{std::string(file)});
        EXPECT_EQ(scratch_.read(file), headerLines);
    }
}

// An ordinary file that holds something, but not KELDO's aliases, is another program's: the open
// is refused, replacing or appending, and the file keeps every byte. The line names the file as
// found on the disk, as the shell reads it back, in the two commands the user may have meant: to
// read it as the list, or to do what the run was to do (replace it, add to it) all the same.
TEST_F(OutputLogTest, AFileOfAnotherProgramIsNeitherReplacedNorAddedTo) {
    const std::string wordList = "Amber\r\nCaptain*\r\nSilent.\r\nNight\r\n";
    // The line, replacing and appending, for the file named `name` (`argument` after --force).
    const auto lines = [](const std::string& name, const std::string& argument) {
        const std::string list = "; to read it as the word list: keldo --list " + name;
        return std::pair{name + ": holds no KELDO aliases, so it is not replaced" + list +
                             "; to replace it: keldo --force " + argument,
                         name + ": holds no KELDO aliases, so they are not added to it" + list +
                             "; to add to it all the same: keldo -a --force " + argument};
    };
    struct Case {
        const char* what;
        std::string onDisk;
        std::string content;
        std::string tail;
        std::pair<std::string, std::string> lines;  // replacing, appending
    };
    const Case cases[] = {
        {"a word list, named in another case", "MyWords.txt", wordList, "mywords.txt",
         lines("MyWords.txt", "MyWords.txt")},
        {"one line of text", "NAMES.TXT", "hello", "", lines("NAMES.TXT", "NAMES.TXT")},
        {"a header that a CR alone ends", "OUT.TXT",
         "Output from KELDO v2.0, by Jorv Quembrix & Tobb Dallvek\rmore", "out.txt", lines("OUT.TXT", "OUT.TXT")},
        {"a name with a blank, in a folder", "Sub/My Words.txt", wordList, "sub\\my words.txt",
         lines("'Sub/My Words.txt'", "'Sub/My Words.txt'")},
        {"a name that begins with a dash", "-ODD.TXT", wordList, "-odd.txt", lines("-ODD.TXT", "-- -ODD.TXT")},
    };
    fs::create_directory("Sub");
    for (const Case& c : cases) {
        scratch_.write(c.onDisk, c.content);
        for (const bool append : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (append ? ", appending" : ", replacing"));
            OutputLog log;
            try {
                openOutputLog(log, c.tail, wordList_, screen_, {}, append);
                ADD_FAILURE() << "opened";
            } catch (const Refusal& refusal) {
                EXPECT_EQ(refusal.message, append ? c.lines.second : c.lines.first);
            }
            EXPECT_FALSE(log.isOpen());
            EXPECT_EQ(scratch_.read(c.onDisk), c.content);
        }
        fs::remove(c.onDisk);
        EXPECT_EQ(entries(scratch_.path()), std::vector<std::string>{"Sub"}) << "a file was made beside it";
    }
}

// --force lifts that refusal: the file is replaced, or added to after its last byte. KELDO's own
// files, an editor's saving of one included, and empty files are written without it. Added to,
// each record stands on a line of its own: a last line without its line end gets one with the
// first record (a header alone gets no rule line), and a run that sends nothing leaves the file
// as it was; the next run reads it as a KELDO file again.
TEST_F(OutputLogTest, ForceAndKeldosOwnFilesAreWrittenAsEver) {
    const std::string header = "Output from KELDO v2.0, by Jorv Quembrix & Tobb Dallvek";
    const std::string oldFile = logContent({"Old Pick"});
    const std::string longFile = logContent({std::string(400, 'o')});
    struct Case {
        const char* what;
        std::string before;
        bool force;
        std::string appended;  // the file after "Ann Lee" is appended to it
    };
    const Case cases[] = {
        {"a word list, with --force", "Amber\r\nIron\r\n", true, "Amber\r\nIron\r\nAnn Lee\r\n"},
        {"a file KELDO wrote", oldFile, false, oldFile + "Ann Lee\r\n"},
        {"a file KELDO wrote, with --force", oldFile, true, oldFile + "Ann Lee\r\n"},
        {"saved by an editor with LF line ends", header + "\n" + std::string(79, '\xC4') + " \nOld Pick\n", false,
         header + "\n" + std::string(79, '\xC4') + " \nOld Pick\nAnn Lee\r\n"},
        {"the header without a line end", header, false, header + "\r\nAnn Lee\r\n"},
        {"saved by an editor with a byte order mark", "\xEF\xBB\xBF" + oldFile, false,
         "\xEF\xBB\xBF" + oldFile + "Ann Lee\r\n"},
        {"the header and its line end alone", header + "\r\n", false, header + "\r\nAnn Lee\r\n"},
        {"a last record without its line end", oldFile.substr(0, oldFile.size() - 2), false, oldFile + "Ann Lee\r\n"},
        {"a last record and a CR alone", oldFile.substr(0, oldFile.size() - 1), false, oldFile + "Ann Lee\r\n"},
        {"a long file without a last line end", longFile.substr(0, longFile.size() - 2), false,
         longFile + "Ann Lee\r\n"},
        {"a line of another program, with --force", "hello", true, "hello\r\nAnn Lee\r\n"},
        {"an empty file", "", false, logContent({"Ann Lee"})},
    };
    for (const Case& c : cases) {
        for (const bool append : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (append ? ", appending" : ", replacing"));
            scratch_.write("OUT.TXT", c.before);
            OutputLog log;
            openOutputLog(log, "out.txt", wordList_, screen_, {}, append, c.force);
            appendAlias(log, "Ann Lee");
            closeOutputLog(log);
            EXPECT_EQ(scratch_.read("OUT.TXT"), append ? c.appended : logContent({"Ann Lee"}));
        }
        SCOPED_TRACE(testing::Message() << c.what << ", appending nothing, then a run after it");
        scratch_.write("OUT.TXT", c.before);
        OutputLog log;
        openOutputLog(log, "out.txt", wordList_, screen_, {}, true, c.force);
        closeOutputLog(log);
        EXPECT_EQ(scratch_.read("OUT.TXT"), c.before.empty() ? headerLines : c.before);
        openOutputLog(log, "out.txt", wordList_, screen_, {}, true, c.force);
        appendAlias(log, "Ann Lee");
        appendAlias(log, "Bo Ray");
        closeOutputLog(log);
        openOutputLog(log, "out.txt", wordList_, screen_, {}, true, c.force);
        appendAlias(log, "Cy Dee");
        closeOutputLog(log);
        EXPECT_EQ(scratch_.read("OUT.TXT"), c.appended + "Bo Ray\r\nCy Dee\r\n");
    }
}

// The refusals come in their order, each before the next is looked at: the word list (which is
// no KELDO file either), a file its owner may not write, a file another log holds, and only then
// a file of another program.
TEST_F(OutputLogTest, AFileOfAnotherProgramIsRefusedAfterTheOtherRefusals) {
    const std::string wordList = "Ann*,Lee.,Bo*,Ray.\r\n";
    holdWordList(wordList);
    EXPECT_EQ(openingError("keldo.dat"), error::fileAlreadyOpen);
    scratch_.write("RO.TXT", wordList);
    ::chmod("RO.TXT", 0444);
    EXPECT_EQ(openingError("ro.txt"), error::pathFileAccessError);
    scratch_.write("HELD.TXT", wordList);
    OutputLog holder;
    openOutputLog(holder, "held.txt", wordList_, screen_, {}, true, true);
    EXPECT_EQ(openingError("held.txt"), error::permissionDenied);
    closeOutputLog(holder);
    EXPECT_THROW(openingError("held.txt"), Refusal);
    EXPECT_EQ(scratch_.read("KELDO.DAT"), wordList);
    EXPECT_EQ(scratch_.read("RO.TXT"), wordList);
    EXPECT_EQ(scratch_.read("HELD.TXT"), wordList);
}

// A commit calls the frame's hook with the log, whatever the log was started on since the hook
// was set; with none set it does nothing, and writes nothing out.
TEST_F(OutputLogTest, ACommitCallsTheHookSetOnTheLog) {
    struct Calls final : SendCommitHook {
        std::vector<const OutputLog*> logs;
        void sendCommitted(OutputLog& log) override { logs.push_back(&log); }
    } hook;
    OutputLog log;
    openOutputLog(log, "out.txt", wordList_, screen_);
    appendAlias(log, "Ann Lee");
    commitSend(log);
    EXPECT_EQ(scratch_.read("OUT.TXT"), "") << "a commit without a hook wrote the log out";
    setSendCommitHook(log, hook);
    commitSend(log);
    EXPECT_EQ(hook.logs, std::vector<const OutputLog*>{&log});
    closeOutputLog(log);
    openOutputLog(log, "scrn:", wordList_, screen_);
    commitSend(log);
    EXPECT_EQ(hook.logs, (std::vector<const OutputLog*>{&log, &log})) << "the hook went with the close or the start";
    closeOutputLog(log);
    EXPECT_EQ(scratch_.read("OUT.TXT"), logContent({"Ann Lee"}));
}

// The old content of a replaced file stays until the first send goes out: committed to the disk,
// at once; else at the first write-out of the buffer (here the close).
TEST_F(OutputLogTest, ExistingContentIsReplacedOnlyAtTheFirstWriteOut) {
    const std::string old = logContent({std::string(2000, 'o')});
    DiskCommit disk;
    for (const bool toDisk : {true, false}) {
        SCOPED_TRACE(toDisk ? "each send committed to the disk" : "no commit to the disk");
        scratch_.write("OUT.TXT", old);
        OutputLog log;
        if (toDisk) setSendCommitHook(log, disk);
        openOutputLog(log, "out.txt", wordList_, screen_);
        EXPECT_EQ(scratch_.read("OUT.TXT"), old) << "cut at the open";
        appendAlias(log, "Ann Lee");
        EXPECT_EQ(scratch_.read("OUT.TXT"), old) << "cut before the send was committed";
        commitSend(log);
        EXPECT_EQ(scratch_.read("OUT.TXT"), toDisk ? logContent({"Ann Lee"}) : old);
        closeOutputLog(log);
        EXPECT_EQ(scratch_.read("OUT.TXT"), logContent({"Ann Lee"}));
    }
}

// A descriptor that has been written through before (standard output taken for the file) starts
// at its first byte when the file is cut, not at the offset those writes left: no NUL bytes.
TEST_F(OutputLogTest, TheCutStartsTheFileAtItsFirstByteWhereverTheOffsetWas) {
    scratch_.write("OUT.TXT", std::string(8000, 'o'));
    const int fd = ::open("OUT.TXT", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::lseek(fd, 8000, SEEK_SET), 8000);
    OutputLog log;
    log.startOnFile(OpenFile{fd}, true, false, "OUT.TXT");
    log.writeLines({"Ann Lee"});
    closeOutputLog(log);
    const std::string written = scratch_.read("OUT.TXT");
    ASSERT_EQ(written.find('\0'), std::string::npos)
        << "NUL bytes: the record starts at byte " << written.find_first_not_of('\0');
    EXPECT_EQ(written, "Ann Lee\r\n");
}

// A run cut off (no destructor, no close) keeps every send committed to the disk, and before the
// first one the old file as it was; without commits to the disk, the old file as it was until the
// first write-out of the buffer.
TEST_F(OutputLogTest, RunCutOffKeepsWhatWasCommittedAndOtherwiseTheOldContent) {
    const std::string old = logContent({std::string(2000, 'o')});
    struct Case {
        const char* what;
        bool toDisk;
        std::vector<std::vector<std::string>> committed;  // the sends committed before the end
        std::vector<std::string> held;                     // appended after them, never committed
        std::string after;
    };
    const Case cases[] = {
        {"committed to the disk: nothing sent", true, {}, {}, old},
        {"committed to the disk: a send appended, not committed", true, {}, {"Ann Lee"}, old},
        {"committed to the disk: two sends", true, {{"Ann Lee"}, {"Bo Ray", "Cy Dee"}}, {"Di Fox"},
         logContent({"Ann Lee", "Bo Ray", "Cy Dee"})},
        {"no commit to the disk: two sends", false, {{"Ann Lee"}, {"Bo Ray", "Cy Dee"}}, {}, old},
    };
    DiskCommit disk;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scratch_.write("OUT.TXT", old);
        const ChildEnd end = inChild([&](std::string&) -> int {
            OutputLog log;
            if (c.toDisk) setSendCommitHook(log, disk);
            openOutputLog(log, "out.txt", wordList_, screen_);
            for (const std::vector<std::string>& send : c.committed) {
                for (const std::string& record : send) appendAlias(log, record);
                commitSend(log);
            }
            for (const std::string& record : c.held) appendAlias(log, record);
            ::_exit(0);  // killed: no destructor, no close
        });
        EXPECT_EQ(end.code, 0);
        EXPECT_EQ(scratch_.read("OUT.TXT"), c.after);
    }
}

// Committed to the disk, a new file is written through at each send, an appended one after what it
// held; the screen devices, FIFOs and other devices have nothing to commit: a FIFO keeps its
// buffer as ever, and gets its bytes at the close.
TEST_F(OutputLogTest, ACommitToTheDiskWritesOutOrdinaryFilesAlone) {
    DiskCommit disk;
    {
        OutputLog log;
        setSendCommitHook(log, disk);
        openOutputLog(log, "new.txt", wordList_, screen_);
        EXPECT_TRUE(log.onOrdinaryFile());
        for (const std::string_view record : {"Ann Lee", "Bo Ray"}) {
            appendAlias(log, record);
            commitSend(log);
        }
        EXPECT_EQ(scratch_.read("NEW.TXT"), logContent({"Ann Lee", "Bo Ray"}));
        closeOutputLog(log);
        EXPECT_FALSE(log.onOrdinaryFile());
        openOutputLog(log, "new.txt", wordList_, screen_, {}, true);
        appendAlias(log, "Cy Dee");
        commitSend(log);
        EXPECT_EQ(scratch_.read("NEW.TXT"), logContent({"Ann Lee", "Bo Ray", "Cy Dee"}));
        closeOutputLog(log);
    }
    {
        RecordedLines screen;
        OutputLog log;
        setSendCommitHook(log, disk);
        openOutputLog(log, "scrn:", wordList_, screen);
        EXPECT_FALSE(log.onOrdinaryFile());
        appendAlias(log, "Ann Lee");
        commitSend(log);
        closeOutputLog(log);
        EXPECT_EQ(screen.lines.size(), 3u);
    }
    ASSERT_EQ(::mkfifo("FIFO", 0600), 0);
    const OpenFile reader{::open("FIFO", O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    ASSERT_TRUE(reader.isOpen());
    OutputLog log;
    setSendCommitHook(log, disk);
    openOutputLog(log, "fifo", wordList_, screen_);
    EXPECT_FALSE(log.onOrdinaryFile());
    appendAlias(log, "Ann Lee");
    commitSend(log);
    char bytes[1024];
    EXPECT_EQ(::read(reader.fd(), bytes, sizeof bytes), -1) << "the FIFO's buffer went out at the commit";
    closeOutputLog(log);
    const ssize_t got = ::read(reader.fd(), bytes, sizeof bytes);
    ASSERT_GT(got, 0);
    EXPECT_EQ(std::string(bytes, static_cast<std::size_t>(got)), logContent({"Ann Lee"}));
}

// Each send committed to the disk is in the file once committed, whatever the buffer holds: a
// reader following the file, or a run cut off there, sees every send. Without commits to the disk
// (the page's log, which it stores at its key waits) the buffer goes out when a byte arrives that
// no longer fits, and then as its 512 bytes. At the edge: 510, 511 or 512 bytes held (the 139
// header bytes and a record) when the record "X" comes.
TEST_F(OutputLogTest, EachSendCommittedToTheDiskIsInTheFileElseTheFullBufferGoesOut) {
    DiskCommit disk;
    for (const bool toDisk : {true, false}) {
        for (const std::size_t held : {510u, 511u, 512u}) {
            SCOPED_TRACE(testing::Message() << held << " bytes held, " << (toDisk ? "committed to the disk" : "no commit"));
            fs::remove("OUT.TXT");
            const std::string filler(held - 139 - 2, 'f');
            OutputLog log;
            if (toDisk) setSendCommitHook(log, disk);
            openOutputLog(log, "out.txt", wordList_, screen_);
            appendAlias(log, filler);
            commitSend(log);
            EXPECT_EQ(scratch_.read("OUT.TXT"), toDisk ? logContent({filler}) : "");
            appendAlias(log, "X");
            commitSend(log);
            const std::string whole = logContent({filler, "X"});
            EXPECT_EQ(scratch_.read("OUT.TXT"), toDisk ? whole : whole.substr(0, 512));
            closeOutputLog(log);
            EXPECT_EQ(scratch_.read("OUT.TXT"), whole);
        }
    }
}

// Whether a file is KELDO's, by its first line: the header text and a line end of either kind,
// or nothing after it.
TEST(OutputLogHeader, TellsAFileKeldoWroteByItsFirstLine) {
    const std::string header = "Output from KELDO v2.0, by Jorv Quembrix & Tobb Dallvek";
    struct Case {
        const char* name;
        std::string start;
        bool keldos;
    };
    const Case cases[] = {
        {"a file KELDO wrote", header + "\r\n" + ruleText(TextEncoding::cp437) + "\r\nAnn Lee\r\n", true},
        {"the header and its line end alone", header + "\r\n", true},
        {"saved by an editor with LF line ends", header + "\n" + ruleText(TextEncoding::utf8) + "\nAnn Lee\n", true},
        {"the header without a line end", header, true},
        {"the header and a CR alone", header + "\r", false},
        {"the header and more on its line", header + " and more\r\n", false},
        {"the header cut short", header.substr(0, 54), false},
        {"the header after a blank", " " + header + "\r\n", false},
        {"the header after a UTF-8 byte order mark", "\xEF\xBB\xBF" + header + "\r\n", true},
        {"the header alone after a UTF-8 byte order mark", "\xEF\xBB\xBF" + header, true},
        {"the header after two byte order marks", "\xEF\xBB\xBF\xEF\xBB\xBF" + header + "\r\n", false},
        {"the header after a byte order mark and a blank", "\xEF\xBB\xBF " + header + "\r\n", false},
        {"the header after a UTF-16 byte order mark", "\xFF\xFE" + header + "\r\n", false},
        {"a byte order mark alone", "\xEF\xBB\xBF", false},
        {"the header in capitals", "OUTPUT FROM KELDO V2.0, BY JORV QUEMBRIX & TOBB DALLVEK\r\n", false},
        {"the header on the second line", "Aliases\r\n" + header + "\r\n", false},
        {"a word list", "Amber\r\nCaptain*\r\nSilent.\r\n", false},
        {"nothing", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(beginsWithTheHeader(c.start), c.keldos);
    }
}

// A UTF-8 list's file: the header as ever, the rule as 79 x U+2500 (three bytes each), a space,
// CR LF, then the records' bytes as they are; the buffer still counts bytes.
TEST_F(OutputLogTest, Utf8ListGetsItsRuleLineInUtf8) {
    std::string rule;
    for (int i = 0; i < 79; ++i) rule += "\xE2\x94\x80";
    const std::string utf8Header = headerLines.substr(0, 57) + rule + " \r\n";
    ASSERT_EQ(utf8Header.size(), 297u);
    EXPECT_EQ(ruleText(TextEncoding::utf8), rule + ' ');
    EXPECT_EQ(ruleText(TextEncoding::cp437), std::string(79, '\xC4') + ' ');

    // 297 header bytes and a record of 213 + 2 fill the 512 bytes exactly.
    const std::string filler = "Zo\xC3\xAB \xE6\x9D\xB1\xE4\xBA\xAC" + std::string(213 - 11, 'f');
    ASSERT_EQ(filler.size(), 213u);
    OutputLog log;
    openOutputLog(log, "out.txt", wordList_, screen_, TextEncoding::utf8);
    appendAlias(log, filler);
    EXPECT_EQ(scratch_.read("OUT.TXT").size(), 0u) << "a full buffer went out before a byte overflowed it";
    appendAlias(log, "caf\xC3\xA9 \xF0\x9F\x98\x80");
    EXPECT_EQ(scratch_.read("OUT.TXT"), utf8Header + filler + "\r\n");
    closeOutputLog(log);
    EXPECT_EQ(scratch_.read("OUT.TXT"), utf8Header + filler + "\r\ncaf\xC3\xA9 \xF0\x9F\x98\x80\r\n");

    RecordedLines screen;
    OutputLog device;
    openOutputLog(device, "scrn:", wordList_, screen, TextEncoding::utf8);
    closeOutputLog(device);
    EXPECT_EQ(screen.lines, (std::vector<std::string>{headerLines.substr(0, 55), rule + ' '}));
}

// Which encoding a file's rule line says its records are in, so that appending keeps to it.
TEST(OutputLogRuleLine, TellsTheEncodingOfAFileKeldoStarted) {
    const std::string header = "Output from KELDO v2.0, by Jorv Quembrix & Tobb Dallvek\r\n";
    struct Case {
        const char* name;
        std::string start;
        std::optional<TextEncoding> encoding;
    };
    const Case cases[] = {
        {"CP437 rule", header + ruleText(TextEncoding::cp437) + "\r\nAnn Lee\r\n", TextEncoding::cp437},
        {"UTF-8 rule", header + ruleText(TextEncoding::utf8) + "\r\nZo\xC3\xAB Lee\r\n", TextEncoding::utf8},
        {"UTF-8 rule, nothing after it", header + ruleText(TextEncoding::utf8) + "\r\n", TextEncoding::utf8},
        {"UTF-8 rule after a byte order mark", "\xEF\xBB\xBF" + header + ruleText(TextEncoding::utf8) + "\r\n",
         TextEncoding::utf8},
        {"rule cut short", header + ruleText(TextEncoding::utf8).substr(0, 100), std::nullopt},
        {"rule without its space", header + std::string(79, '\xC4') + "\r\n", std::nullopt},
        {"another file", "shopping list\r\nmilk\r\n", std::nullopt},
        {"one line", "hello", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ruleLineEncoding(c.start), c.encoding);
    }
}

TEST_F(OutputLogTest, RecordLongerThanTheBufferIsWrittenWhole) {
    std::string record;
    for (int i = 0; record.size() < 1500; ++i) record += "Word" + std::to_string(i) + ' ';
    record.resize(1500);
    DiskCommit disk;
    for (const bool toDisk : {true, false}) {
        SCOPED_TRACE(toDisk ? "committed to the disk" : "no commit");
        OutputLog log;
        if (toDisk) setSendCommitHook(log, disk);
        openOutputLog(log, "out.txt", wordList_, screen_);
        appendAlias(log, record);
        // 139 + 1502 bytes: three full buffers have gone out, the rest is held until the commit.
        EXPECT_EQ(scratch_.read("OUT.TXT"), logContent({record}).substr(0, 3 * 512));
        commitSend(log);
        EXPECT_EQ(scratch_.read("OUT.TXT"), toDisk ? logContent({record}) : logContent({record}).substr(0, 3 * 512));
        closeOutputLog(log);
        EXPECT_EQ(scratch_.read("OUT.TXT"), logContent({record}));
    }
}

TEST_F(OutputLogTest, DestroyedLogWritesOutWhatItHolds) {
    {
        OutputLog log;
        openOutputLog(log, "out.txt", wordList_, screen_);
        appendAlias(log, "Ann Lee");
    }
    EXPECT_EQ(scratch_.read("OUT.TXT"), logContent({"Ann Lee"}));
}

TEST_F(OutputLogTest, ScreenDevicesWriteTheirLinesToTheScreen) {
    for (std::string_view tail : {"scrn:", "SCRN:", "Cons:", "cons:anything"}) {
        SCOPED_TRACE(testing::Message() << "tail \"" << tail << "\"");
        RecordedLines screen;
        OutputLog log;
        openOutputLog(log, tail, wordList_, screen);
        appendAlias(log, "Ann Lee");
        EXPECT_TRUE(log.isOpen());
        closeOutputLog(log);
        EXPECT_FALSE(log.isOpen());
        EXPECT_EQ(screen.lines, (std::vector<std::string>{std::string(headerLines.substr(0, 55)),
                                                          std::string(79, '\xC4') + ' ', "Ann Lee"}));
        EXPECT_TRUE(entries(scratch_.path()).empty()) << "a file was made for a device";
    }
}

TEST_F(OutputLogTest, DevicesThatAreRefused) {
    struct Case {
        std::string_view tail;
        int error;
    };
    const Case cases[] = {
        {"kybd:", error::badFileMode},
        {"KYBD:", error::badFileMode},
        {"pipe:", error::deviceUnavailable},
        {"lpt1:", error::deviceUnavailable},
        {"LPT2:", error::deviceUnavailable},
        {"lpt3:bin", error::deviceUnavailable},
        {"com1:9600,n,8,1", error::deviceUnavailable},
        {"Com2:", error::deviceUnavailable},
        // Not device names: file names with a colon out of place.
        {"lpt4:", error::badFileName},
        {"scr:", error::badFileName},
        {"scrnx:", error::badFileName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tail \"" << c.tail << "\"");
        EXPECT_EQ(openingError(c.tail), c.error);
    }
    EXPECT_TRUE(entries(scratch_.path()).empty());
}

TEST_F(OutputLogTest, BadFileNamesAreRefusedAndNothingIsMade) {
    struct Case {
        std::string name;
        int error;
    };
    std::vector<Case> cases = {
        {"a*b", error::badFileName},    {"a?b", error::badFileName},      {"a\"b", error::badFileName},
        {"a+b", error::badFileName},    {"a,b", error::badFileName},      {"a;b", error::badFileName},
        {"a<b", error::badFileName},    {"a=b", error::badFileName},      {"a>b", error::badFileName},
        {"a[b", error::badFileName},    {"a]b", error::badFileName},      {"a|b", error::badFileName},
        {"\tout", error::badFileName},  {"out\x1F.txt", error::badFileName}, {"out.txt:", error::badFileName},
        {":out", error::badFileName},   {"ab:c", error::badFileName},     {"1:out", error::badFileName},
        {"c:d:out", error::badFileName}, {"c:a*b", error::badFileName},
        // Drive letters: this platform has no drives.
        {"c:out.txt", error::deviceUnavailable},
        {"z:", error::deviceUnavailable},
        // Longer than the platform takes: one part, and the whole path.
        {std::string(NAME_MAX + 1, 'n'), error::badFileName},
        {"sub/" + std::string(NAME_MAX + 1, 'n'), error::badFileName},
    };
    std::string longPath;
    while (longPath.size() < PATH_MAX) longPath += "d/";
    cases.push_back({longPath + "out.txt", error::badFileName});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tail \"" << c.name.substr(0, 40) << "\" (" << c.name.size() << " bytes)");
        EXPECT_EQ(openingError(c.name), c.error);
    }
    EXPECT_TRUE(entries(scratch_.path()).empty());

    const std::string longest = std::string(NAME_MAX - 4, 'N') + ".TXT";
    EXPECT_EQ(openingError(longest), 0);
    EXPECT_EQ(scratch_.read(longest), headerLines);
}

TEST_F(OutputLogTest, PathsThatCannotBeOpened) {
    fs::create_directory("SUB");
    scratch_.write("PLAIN.TXT", "plain");
    struct Case {
        std::string_view tail;
        int error;
    };
    const Case cases[] = {
        {"nodir/out.txt", error::pathNotFound},
        {"sub/nodir/out.txt", error::pathNotFound},
        {"plain.txt/out.txt", error::pathNotFound},
        {"sub", error::pathFileAccessError},
        {"sub/", error::pathFileAccessError},
        {".", error::pathFileAccessError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tail \"" << c.tail << "\"");
        EXPECT_EQ(openingError(c.tail), c.error);
    }
    // A folder's line names a file in it, one separator between them, as the folder was written.
    const std::pair<std::string_view, std::string_view> folders[] = {
        {"sub", "sub: is a folder; name a file in it, such as sub/NAMES.TXT"},
        {"sub/", "sub/: is a folder; name a file in it, such as sub/NAMES.TXT"},
        {"Sub\\", "'Sub\\': is a folder; name a file in it, such as 'Sub\\NAMES.TXT'"},
        {" sub/ ", "sub/: is a folder; name a file in it, such as sub/NAMES.TXT"},
    };
    for (const auto& [tail, detail] : folders) {
        SCOPED_TRACE(testing::Message() << "tail \"" << tail << "\"");
        OutputLog log;
        try {
            openOutputLog(log, tail, wordList_, screen_);
            ADD_FAILURE() << "opened";
        } catch (const RunError& failure) {
            EXPECT_EQ(failure.detail, detail);
        }
    }
    EXPECT_EQ(entries(scratch_.path()), (std::vector<std::string>{"PLAIN.TXT", "SUB"}));
    EXPECT_TRUE(entries("SUB").empty());
    EXPECT_EQ(scratch_.read("PLAIN.TXT"), "plain");
}

TEST_F(OutputLogTest, WordListNamedAsOutputIsRefusedUntouched) {
    const std::string list = "Ann*,Lee.,Bo*,Ray.\r\n";
    holdWordList(list);
    fs::create_directory("SUB");
    fs::create_symlink("KELDO.DAT", "LINK.DAT");
    fs::create_symlink("../KELDO.DAT", "SUB/UP.DAT");
    fs::create_hard_link("KELDO.DAT", "HARD.DAT");
    for (std::string_view tail :
         {"KELDO.DAT", "keldo.dat", "Keldo.Dat", "  keldo.dat", "./keldo.dat", "sub/../keldo.dat", "link.dat",
          "sub/up.dat", "hard.dat"}) {
        SCOPED_TRACE(testing::Message() << "tail \"" << tail << "\"");
        EXPECT_EQ(openingError(tail), error::fileAlreadyOpen);
        EXPECT_EQ(scratch_.read("KELDO.DAT"), list);
    }
    // Another file beside it is no conflict.
    EXPECT_EQ(openingError("keldo.da"), 0);
    EXPECT_EQ(scratch_.read("KELDO.DAT"), list);
}

// What a tail written by a DOS user opens on a file system that keeps case. Each case starts from
// a fresh folder; the outcome is the run error, or 0 when the log was opened and closed, and the
// folder afterwards shows which file it went to and that nothing else changed. CI runs as root,
// for whom the read-only files would open for writing without the owner's permission check. The
// files found are other programs' ("old"): the log is opened as --force opens it, which lifts
// that refusal alone (AFileOfAnotherProgramIsNeitherReplacedNorAddedTo has it).
TEST_F(OutputLogTest, TailsFindTheirFoldersAndFilesInAnyCase) {
    struct Case {
        std::string_view what;
        std::vector<std::string_view> disk;
        std::string_view tail;  // "{here}" stands for the case folder's absolute path
        int outcome;
        std::vector<std::string_view> after;
        std::string_view list = {};  // the file held open as the word list
        std::string_view from = {};  // the folder the run starts in
    };
    const std::vector<std::string_view> list = {"keldo.dat=LIST"};
    const Case cases[] = {
        // The word list, in whatever spelling or link it is named, is refused and unchanged.
        {"the list in lower case, as written", list, "keldo.dat", error::fileAlreadyOpen, list, "keldo.dat"},
        {"the list in lower case, in capitals", list, "KELDO.DAT", error::fileAlreadyOpen, list, "keldo.dat"},
        {"the list in mixed case from here", list, "./Keldo.Dat", error::fileAlreadyOpen, list, "keldo.dat"},
        {"the list after a backslash", list, ".\\keldo.dat", error::fileAlreadyOpen, list, "keldo.dat"},
        {"the list by its absolute path", list, "{here}/keldo.dat", error::fileAlreadyOpen, list, "keldo.dat"},
        {"the list by way of a folder and ..", {"keldo.dat=LIST", "sub/"}, "Sub/../KELDO.DAT",
         error::fileAlreadyOpen, {"keldo.dat=LIST", "sub/"}, "keldo.dat"},
        {"the list through a link", {"keldo.dat=LIST", "pointer.dat->keldo.dat"}, "pointer.dat",
         error::fileAlreadyOpen, {"keldo.dat=LIST", "pointer.dat->keldo.dat"}, "keldo.dat"},
        {"the list through a hard link", {"keldo.dat=LIST", "Copy.dat=>keldo.dat"}, "copy.dat",
         error::fileAlreadyOpen, {"Copy.dat=LIST", "keldo.dat=LIST"}, "keldo.dat"},
        {"a list in a folder, by its folder", {"Lists/", "Lists/Words.dat=LIST"}, "lists/words.dat",
         error::fileAlreadyOpen, {"Lists/", "Lists/Words.dat=LIST"}, "Lists/Words.dat"},
        {"a list in a folder, through a link", {"Lists/", "Lists/Words.dat=LIST", "up.dat->Lists/Words.dat"},
         "UP.DAT", error::fileAlreadyOpen, {"Lists/", "Lists/Words.dat=LIST", "up.dat->Lists/Words.dat"},
         "Lists/Words.dat"},
        {"a read-only list is refused as the list", {"keldo.dat=LIST (read-only)"}, "keldo.dat",
         error::fileAlreadyOpen, {"keldo.dat=LIST (read-only)"}, "keldo.dat"},
        {"another file beside the list", {"KELDO.DAT=LIST"}, "keldo.da", 0, {"KELDO.DA=LOG", "KELDO.DAT=LIST"},
         "KELDO.DAT"},

        // Folder parts: as written where that folder exists, else the one folder that matches.
        {"a folder in lower case", {"sub/"}, "sub/out.txt", 0, {"sub/", "sub/OUT.TXT=LOG"}},
        {"mixed case in three levels", {"Projects/", "Projects/Alias/", "Projects/Alias/lists/"},
         "projects/ALIAS/Lists/picks.txt", 0,
         {"Projects/", "Projects/Alias/", "Projects/Alias/lists/", "Projects/Alias/lists/PICKS.TXT=LOG"}},
        {"the folder as written beside one in lower case", {"SUB/", "sub/"}, "sub/out.txt", 0,
         {"SUB/", "SUB/OUT.TXT=LOG", "sub/"}},
        {"a file as written, the folder in lower case", {"SUB=file", "sub/"}, "sub/out.txt", 0,
         {"SUB=file", "sub/", "sub/OUT.TXT=LOG"}},
        {"two names match, one of them a folder", {"Sub=file", "sub/"}, "sub/out.txt", 0,
         {"Sub=file", "sub/", "sub/OUT.TXT=LOG"}},
        {"a link to a folder", {"real/", "Link->real"}, "link/out.txt", 0, {"Link->real", "real/", "real/OUT.TXT=LOG"}},
        {"an ambiguous folder", {"Sub/", "sub/"}, "sub/out.txt", error::pathNotFound, {"Sub/", "sub/"}},
        {"an ambiguous folder two levels down", {"a/", "a/Sub/", "a/sUB/"}, "A/sub/out.txt", error::pathNotFound,
         {"a/", "a/Sub/", "a/sUB/"}},
        {"no such folder", {"sub/"}, "picks/out.txt", error::pathNotFound, {"sub/"}},
        {"a file where a folder should be", {"plain=file"}, "plain/out.txt", error::pathNotFound, {"plain=file"}},
        {"up a level", {"work/", "Picks/"}, "../picks/out.txt", 0, {"Picks/", "Picks/OUT.TXT=LOG", "work/"}, {}, "work"},
        {"up two levels and down again", {"Work/", "Work/Deep/", "Picks/"}, "..\\../PICKS\\out.txt", 0,
         {"Picks/", "Picks/OUT.TXT=LOG", "Work/", "Work/Deep/"}, {}, "Work/Deep"},
        {"an absolute path in mixed case", {"sub/"}, "{here}/Sub/out.txt", 0, {"sub/", "sub/OUT.TXT=LOG"}},

        // Character devices: found in any case, written at once, never cut. They are reached
        // through links in the case's folder, so that a look-up gone wrong makes its file there
        // (and fails the case) rather than beside the devices.
        {"a link to the null device in lower case", {"null->/dev/null"}, "null", 0, {"null->/dev/null"}},
        {"the null device in a folder, backslashes", {"sub/", "sub/null->/dev/null"}, "SUB\\NULL", 0,
         {"sub/", "sub/null->/dev/null"}},
        {"a device that takes no byte: the header went out at once", {"full->/dev/full"}, "full",
         error::deviceIoError, {"full->/dev/full"}},

        // The backslash separates as the slash does.
        {"a backslash", {"sub/"}, "sub\\out.txt", 0, {"sub/", "sub/OUT.TXT=LOG"}},
        {"a backslash, no such folder", {}, "sub\\out.txt", error::pathNotFound, {}},
        {"both separators", {"a/", "a/B/"}, "a\\b/out.txt", 0, {"a/", "a/B/", "a/B/OUT.TXT=LOG"}},
        {"a folder named with a backslash last", {"sub/"}, "sub\\", error::pathFileAccessError, {"sub/"}},

        // The file part: as written, else the one file that matches, else a new file as formed.
        {"a file in lower case keeps its name", {"out.txt=old"}, "out.txt", 0, {"out.txt=LOG"}},
        {"a file in mixed case in a folder in lower case", {"sub/", "sub/Out.Txt=old"}, "SUB/OUT.TXT", 0,
         {"sub/", "sub/Out.Txt=LOG"}},
        {"the file as written beside one in lower case", {"OUT.TXT=old", "out.txt=other"}, "out.txt", 0,
         {"OUT.TXT=LOG", "out.txt=other"}},
        {"an ambiguous file: a new one named as formed", {"Out.txt=one", "out.TXT=two"}, "out.txt", 0,
         {"OUT.TXT=LOG", "Out.txt=one", "out.TXT=two"}},
        {"a new file", {}, "new.txt", 0, {"NEW.TXT=LOG"}},

        // A file its owner may not write is refused for every user and never cut.
        {"a read-only file", {"RO.TXT=old (read-only)"}, "ro.txt", error::pathFileAccessError,
         {"RO.TXT=old (read-only)"}},
        {"a read-only file in lower case", {"ro.txt=old (read-only)"}, "ro.txt", error::pathFileAccessError,
         {"ro.txt=old (read-only)"}},
        {"a read-only file in a folder", {"Sub/", "Sub/ro.txt=old (read-only)"}, "sub\\ro.txt",
         error::pathFileAccessError, {"Sub/", "Sub/ro.txt=old (read-only)"}},
        {"a read-only file through a link", {"ro.txt=old (read-only)", "link.txt->ro.txt"}, "link.txt",
         error::pathFileAccessError, {"link.txt->ro.txt", "ro.txt=old (read-only)"}},

        // A printer takes the option BIN alone; a valid printer name finds no printer here.
        {"a printer with an option it does not take", {}, "LPT1:XYZ", error::badFileName, {}},
        {"a printer with an option that starts as BIN", {}, "lpt2:binary", error::badFileName, {}},
        {"a printer with BIN", {}, "lpt1:bin", error::deviceUnavailable, {}},
        {"a printer", {}, "LPT3:", error::deviceUnavailable, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << ": tail \"" << c.tail << "\"");
        const ScratchDir disk;
        test::layOut(disk.path(), c.disk);
        std::string tail(c.tail);
        if (const std::size_t here = tail.find("{here}"); here != std::string::npos) {
            tail.replace(here, 6, disk.path().string());
        }
        wordList_ = c.list.empty() ? OpenFile{} : OpenFile{::open((disk / c.list).c_str(), O_RDONLY | O_CLOEXEC)};
        ASSERT_EQ(wordList_.isOpen(), !c.list.empty());
        fs::current_path(disk / c.from);
        EXPECT_EQ(openingError(tail, true), c.outcome);
        fs::current_path(scratch_.path());
        wordList_.close();
        std::vector<std::string> after(c.after.begin(), c.after.end());
        std::sort(after.begin(), after.end());
        EXPECT_EQ(test::layoutOf(disk.path(), headerLines), after);
    }
}

// The read-only refusal is for files that were there: a umask that leaves the owner no write
// permission on the new file must not make the log refuse the file it has just created.
TEST_F(OutputLogTest, NewFileIsNotRefusedForTheModeTheUmaskGaveIt) {
    const ChildEnd end = inChild([&](std::string&) -> int {
        ::umask(0277);
        return openingError("new.txt");
    });
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(test::layoutOf(scratch_.path(), headerLines), std::vector<std::string>{"NEW.TXT=LOG (read-only)"});
}

// Permission bits only bind a user other than root: these cases run as nobody.
TEST_F(OutputLogTest, AccessRefusedByPermissions) {
    scratch_.write("LOCKED.TXT", "old content");
    fs::permissions("LOCKED.TXT", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::create_directory("SHUT");
    fs::create_directory("HIDDEN");
    holdWordList("Ann*,Lee.\r\n");
    fs::permissions("KELDO.DAT", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    ::chmod("SHUT", 0555);
    ::chmod("HIDDEN", 0);
    // Root's file, which its owner may write and nobody may not.
    scratch_.write("THEIRS.TXT", "their content");
    struct Case {
        std::string_view tail;
        int error;
        std::string detail;
    };
    std::vector<Case> cases = {
        {"locked.txt", error::pathFileAccessError,
         "locked.txt: the file is read-only; make it writable (chmod u+w LOCKED.TXT) or choose another name"},
        {"shut/new.txt", error::pathFileAccessError,
         "shut/new.txt: Permission denied; name a file in a folder you may write to"},
        {"hidden/new.txt", error::pathFileAccessError,
         "hidden/new.txt: Permission denied; name a file in a folder you may write to"},
        // refused as open, not as read-only
        {"keldo.dat", error::fileAlreadyOpen, "keldo.dat: is the word list being read; name another file for the aliases"},
    };
    // Only as root is the file another user's.
    if (::geteuid() == 0) {
        cases.push_back({"theirs.txt", error::pathFileAccessError,
                         "theirs.txt: Permission denied; you may not write to this file: choose another name"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tail \"" << c.tail << "\"");
        const ChildEnd end = inChild([&](std::string& report) -> int {
            if (!becomeNobody(scratch_.path())) return childSetUpFailed;
            OutputLog log;
            try {
                openOutputLog(log, c.tail, wordList_, screen_);
            } catch (const RunError& failure) {
                report = failure.detail;
                return log.isOpen() ? childThrew : failure.number;
            }
            closeOutputLog(log);
            return 0;
        });
        EXPECT_EQ(end.code, c.error);
        EXPECT_EQ(end.report, c.detail);
    }
    EXPECT_EQ(scratch_.read("THEIRS.TXT"), "their content");
    ::chmod("HIDDEN", 0755);
    EXPECT_EQ(scratch_.read("LOCKED.TXT"), "old content");
    EXPECT_EQ(scratch_.read("KELDO.DAT"), "Ann*,Lee.\r\n");
    EXPECT_TRUE(entries("SHUT").empty());
    EXPECT_TRUE(entries("HIDDEN").empty());
}

// A disk that fills in the middle of a send (a file-size limit, SIGXFSZ ignored as the program
// ignores it) is Disk full, and the file ends with a whole record: committed to the disk, the one
// before the send that failed, which the screen does not show as sent; and with nothing of the run
// when not even its header went out whole. A run that appends after it starts a record of its own.
// The records go in sends of three; the log committed to the disk or not (the page's).
TEST_F(OutputLogTest, FileSizeLimitIsDiskFullAndLeavesTheFileEndingInAWholeRecord) {
    std::vector<std::string> records;
    for (int i = 0; i < 60; ++i) records.push_back("Alias number " + std::to_string(i));
    const std::string whole = logContent(records);
    ASSERT_GT(whole.size(), 1100u);
    // The bytes of the file up to the end of each send.
    std::vector<std::size_t> sendEnds;
    for (std::size_t end = headerLines.size(), i = 0; i < records.size(); ++i) {
        end += records[i].size() + 2;
        if (i % 3 == 2) sendEnds.push_back(end);
    }
    DiskCommit disk;
    for (const bool toDisk : {true, false}) {
        // Limits that fall after the first record of a send, and one inside the header.
        for (const rlim_t limit : {rlim_t{720}, rlim_t{1120}, rlim_t{100}}) {
            SCOPED_TRACE(testing::Message() << "limit " << limit << ", " << (toDisk ? "committed to the disk" : "no commit"));
            scratch_.write("OUT.TXT", logContent({std::string(1000, 'o')}));
            const ChildEnd end = inChild([&](std::string& report) -> int {
                ::signal(SIGXFSZ, SIG_IGN);
                const rlimit fileSize{limit, limit};
                if (::setrlimit(RLIMIT_FSIZE, &fileSize) != 0) return childSetUpFailed;
                OutputLog log;
                if (toDisk) setSendCommitHook(log, disk);
                openOutputLog(log, "out.txt", wordList_, screen_);
                try {
                    for (std::size_t i = 0; i < records.size(); ++i) {
                        appendAlias(log, records[i]);
                        if (i % 3 == 2) commitSend(log);
                    }
                    closeOutputLog(log);
                } catch (const RunError& failure) {
                    if (log.isOpen()) report += "left open;";
                    closeOutputLog(log);  // the frame's close: nothing left to fail on
                    return failure.number;
                }
                return 0;
            });
            EXPECT_EQ(end.code, error::diskFull);
            EXPECT_EQ(end.report, "");
            const std::string written = scratch_.read("OUT.TXT");
            EXPECT_LE(written.size(), limit);
            EXPECT_TRUE(whole.starts_with(written)) << "not the bytes of the log";
            if (limit < headerLines.size()) {
                EXPECT_EQ(written, "") << "a header cut short";
            } else if (toDisk) {
                // The last send that fits whole.
                std::size_t kept = headerLines.size();
                for (const std::size_t sendEnd : sendEnds) {
                    if (sendEnd <= limit) kept = sendEnd;
                }
                EXPECT_EQ(written.size(), kept);
            } else {
                EXPECT_TRUE(written.ends_with("\r\n")) << "a record cut short";
                EXPECT_GT(written.size(), limit - 20) << "more than the record cut short was taken away";
            }

            OutputLog next;
            openOutputLog(next, "out.txt", wordList_, screen_, {}, true);
            appendAlias(next, "Next Run");
            closeOutputLog(next);
            EXPECT_EQ(scratch_.read("OUT.TXT"), (written.empty() ? headerLines : written) + "Next Run\r\n");
        }
    }
}

// A file system that is full: Disk full, and the file holds whole records, each send a record of
// its own.
TEST_F(OutputLogTest, FullFileSystem) {
    std::vector<std::string> records(1000, "Somebody Somewhere");
    DiskCommit disk;
    for (const bool toDisk : {true, false}) {
        SCOPED_TRACE(toDisk ? "committed to the disk" : "no commit");
        const ChildEnd end = inChild([&](std::string& report) -> int {
            if (!mountTmpfs("SMALL", "size=8k")) return childNotPermitted;
            OutputLog log;
            if (toDisk) setSendCommitHook(log, disk);
            openOutputLog(log, "small/out.txt", wordList_, screen_);
            try {
                for (const std::string& record : records) {
                    appendAlias(log, record);
                    commitSend(log);
                }
                closeOutputLog(log);
            } catch (const RunError& failure) {
                if (log.isOpen()) return childThrew;
                report = test::readFile("SMALL/OUT.TXT");
                return failure.number;
            }
            return 0;
        });
        if (end.code == childNotPermitted) GTEST_SKIP() << "no tmpfs can be mounted here";
        EXPECT_EQ(end.code, error::diskFull);
        EXPECT_GT(end.report.size(), headerLines.size());
        EXPECT_LE(end.report.size(), 8192u);
        EXPECT_TRUE(end.report == logContent(records).substr(0, end.report.size())) << "not the bytes before the limit";
        EXPECT_TRUE(end.report.ends_with("\r\n")) << "a record cut short";
    }
}

TEST_F(OutputLogTest, FileSystemRefusingFilesOrWrites) {
    struct Case {
        std::string_view what;
        std::string_view options;
        bool readOnly;
        int error;
    };
    const Case cases[] = {
        {"no inode left: directory full", "nr_inodes=1", false, error::tooManyFiles},
        {"read-only, new file", "size=64k", true, error::permissionDenied},
        {"read-only, existing file", "size=64k", true, error::permissionDenied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool existing = c.what.find("existing") != std::string_view::npos;
        const ChildEnd end = inChild([&](std::string& report) -> int {
            if (!mountTmpfs("MOUNT", std::string(c.options).c_str())) return childNotPermitted;
            if (existing) test::writeFile("MOUNT/OUT.TXT", "old content");
            if (c.readOnly &&
                ::mount(nullptr, "MOUNT", nullptr, MS_REMOUNT | MS_RDONLY, std::string(c.options).c_str()) != 0) {
                return childNotPermitted;
            }
            const int number = openingError("mount/out.txt");
            report = test::readFile("MOUNT/OUT.TXT");
            return number;
        });
        if (end.code == childNotPermitted) GTEST_SKIP() << "no tmpfs can be mounted here";
        EXPECT_EQ(end.code, c.error);
        EXPECT_EQ(end.report, existing ? "old content" : "");
    }
}

TEST_F(OutputLogTest, CharacterDevicesAreWrittenAtOnceAndNeverCut) {
    fs::create_symlink("/dev/full", "FULL");
    fs::create_symlink("/dev/null", "NULL");
    // /dev/full refuses every byte: buffered, the header would not have gone out yet.
    EXPECT_EQ(openingError("full"), error::deviceIoError);
    // /dev/null cannot be cut; a cut would fail.
    OutputLog log;
    openOutputLog(log, "null", wordList_, screen_);
    appendAlias(log, std::string(600, 'a'));
    closeOutputLog(log);
    EXPECT_FALSE(log.isOpen());
}

// One open of an ordinary file at a time writes it: a second log on it, replacing or appending,
// is refused with Permission denied before it cuts or writes anything, and its line names the
// holder (here this very test program, no keldo run). Closed, the first lets the file go.
TEST_F(OutputLogTest, AFileAnotherLogHoldsIsRefusedUntouched) {
    // A second log that waited for the first would wait here for ever: both are this test's.
    const test::CallDeadline deadline(5);
    const std::string old = logContent({"Old Pick"});
    scratch_.write("OUT.TXT", old);
    OutputLog first;
    openOutputLog(first, "out.txt", wordList_, screen_);
    appendAlias(first, "Ann Lee");
    const std::string holder = "another program (outputlog-test, process " + std::to_string(::getpid()) + ")";
    for (const bool append : {false, true}) {
        SCOPED_TRACE(append ? "appending" : "replacing");
        OutputLog second;
        try {
            openOutputLog(second, "./Out.txt", wordList_, screen_, {}, append);
            ADD_FAILURE() << "a second log opened the file";
        } catch (const RunError& failure) {
            EXPECT_EQ(failure.number, error::permissionDenied);
            EXPECT_EQ(failure.detail, "./Out.txt: in use by " + holder + "; pick another name, or wait for it to end");
        }
        EXPECT_FALSE(second.isOpen());
        EXPECT_EQ(scratch_.read("OUT.TXT"), old);
    }
    closeOutputLog(first);
    EXPECT_EQ(scratch_.read("OUT.TXT"), logContent({"Ann Lee"}));
    OutputLog next;
    openOutputLog(next, "out.txt", wordList_, screen_, {}, true);
    appendAlias(next, "Bo Ray");
    closeOutputLog(next);
    EXPECT_EQ(scratch_.read("OUT.TXT"), logContent({"Ann Lee", "Bo Ray"}));
    EXPECT_FALSE(deadline.passed()) << "the second log waited for the first";
}

// A holder that this user may not look into (another user's run) keeps its process to itself:
// the line says only that another run holds the file.
TEST_F(OutputLogTest, AHolderThatCannotBeSeenIsNotNamed) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to hold the file as another user than the one refused";
    scratch_.write("OUT.TXT", "old content");
    ASSERT_EQ(::chmod("OUT.TXT", 0666), 0);
    OpenFile holder{::open("OUT.TXT", O_WRONLY | O_CLOEXEC)};
    ASSERT_EQ(lockForWriting(holder), LockOutcome::taken);
    const ChildEnd end = inChild([&](std::string& report) -> int {
        // The child's copy of the descriptor shares the lock: without it, the child holds nothing.
        holder.close();
        if (!becomeNobody(scratch_.path())) return childSetUpFailed;
        OutputLog log;
        try {
            openOutputLog(log, "out.txt", wordList_, screen_);
        } catch (const RunError& failure) {
            report = failure.detail;
            return failure.number;
        }
        return 0;
    });
    EXPECT_EQ(end.code, error::permissionDenied);
    EXPECT_EQ(end.report, "out.txt: in use by another keldo run; pick another name, or wait for it to end");
    EXPECT_EQ(scratch_.read("OUT.TXT"), "old content");
}

// A device or a FIFO takes the bytes of every writer as they come: nothing is locked there.
TEST_F(OutputLogTest, DevicesAndFifosAreNotLocked) {
    fs::create_symlink("/dev/null", "null");
    ASSERT_EQ(::mkfifo("FIFO", 0600), 0);
    const OpenFile reader{::open("FIFO", O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    ASSERT_TRUE(reader.isOpen());
    for (const std::string_view tail : {"null", "fifo", "scrn:"}) {
        SCOPED_TRACE(testing::Message() << "tail \"" << tail << "\"");
        OutputLog first, second;
        openOutputLog(first, tail, wordList_, screen_);
        EXPECT_NO_THROW(openOutputLog(second, tail, wordList_, screen_));
        EXPECT_TRUE(first.isOpen() && second.isOpen());
        closeOutputLog(second);
        closeOutputLog(first);
    }
    char bytes[4096];
    std::size_t received = 0;
    for (ssize_t got; (got = ::read(reader.fd(), bytes, sizeof bytes)) > 0;) received += static_cast<std::size_t>(got);
    EXPECT_EQ(received, 2 * headerLines.size()) << "both headers through the FIFO";
}

// A write interrupted by a signal is made again. The log waits for room on a FIFO in poll(2) and
// then writes no more than fits, so a signal would land in the wait. To have it land in the write
// itself, the child is stopped (traced) as it enters its first write to the FIFO, the FIFO is
// filled behind its back, and the child let go into a write that sleeps until the signal comes and
// returns EINTR, having written nothing (no SA_RESTART). The filler is read out and set aside: the
// log's own bytes must all arrive, in order.
TEST_F(OutputLogTest, InterruptedWritesAreRetried) {
    ASSERT_EQ(::mkfifo("FIFO", 0600), 0);
    const OpenFile reader{::open("FIFO", O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    ASSERT_TRUE(reader.isOpen());
    const int capacity = ::fcntl(reader.fd(), F_GETPIPE_SZ);
    ASSERT_GT(capacity, 0);
    const std::vector<std::string> records(static_cast<std::size_t>(capacity / 50 * 2), std::string(48, 'r'));
    static int noticeFd = -1;  // the child's handler reports on it
    int notice[2];
    ASSERT_EQ(::pipe2(notice, O_CLOEXEC), 0);

    test::ChildProcess child = test::ChildProcess::fork();
    ASSERT_GE(child.pid(), 0);
    if (child.pid() == 0) {
        ::close(notice[0]);
        noticeFd = notice[1];
        struct sigaction taking {};
        taking.sa_handler = [](int) {
            const char taken = 't';
            if (::write(noticeFd, &taken, 1) != 1) ::_exit(childSetUpFailed);
        };
        sigemptyset(&taking.sa_mask);
        taking.sa_flags = 0;  // no restart: the write comes back with EINTR
        ::sigaction(SIGUSR1, &taking, nullptr);
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(childNotPermitted);
        ::raise(SIGSTOP);
        int code = 0;
        try {
            OutputLog log;
            openOutputLog(log, "fifo", wordList_, screen_);
            for (const std::string& record : records) appendAlias(log, record);
            closeOutputLog(log);
        } catch (const RunError& failure) {
            code = failure.number;
        }
        ::_exit(code);
    }
    ::close(notice[1]);
    const OpenFile noticeEnd{notice[0]};
    constexpr int waitMs = 10000;

    std::optional<int> stop = child.waitForStop(waitMs);
    if (!stop) {
        const std::optional<int> status = child.waitForExit(0);
        if (status && WIFEXITED(*status) && WEXITSTATUS(*status) == childNotPermitted) {
            GTEST_SKIP() << "no process may be traced here";
        }
        FAIL() << "the child did not stop itself";
    }
    ASSERT_EQ(::ptrace(PTRACE_SETOPTIONS, child.pid(), nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL), 0);
    // From system call to system call until the child enters a write to the FIFO.
    long passOn = 0;  // the first stop is its own SIGSTOP, which is not passed on
    bool entered = false;
    for (int calls = 0; calls < 100000 && !entered; ++calls) {
        ASSERT_EQ(::ptrace(PTRACE_SYSCALL, child.pid(), nullptr, passOn), 0);
        stop = child.waitForStop(waitMs);
        ASSERT_TRUE(stop) << "the child ended before it wrote to the FIFO";
        passOn = 0;
        if (WSTOPSIG(*stop) != (SIGTRAP | 0x80)) {
            passOn = WSTOPSIG(*stop);
            continue;
        }
        __ptrace_syscall_info call{};
        ASSERT_GT(::ptrace(PTRACE_GET_SYSCALL_INFO, child.pid(), sizeof call, &call), 0);
        if (call.op != PTRACE_SYSCALL_INFO_ENTRY || call.entry.nr != SYS_write) continue;
        struct stat target {};
        const std::string descriptor = "/proc/" + std::to_string(child.pid()) + "/fd/" + std::to_string(call.entry.args[0]);
        entered = ::stat(descriptor.c_str(), &target) == 0 && FileIdentity{target.st_dev, target.st_ino} == reader.identity();
    }
    ASSERT_TRUE(entered) << "no write to the FIFO";
    int before = 0;
    ASSERT_EQ(::ioctl(reader.fd(), FIONREAD, &before), 0);
    std::size_t filled = 0;
    {
        const OpenFile filler{::open("FIFO", O_WRONLY | O_NONBLOCK | O_CLOEXEC)};
        ASSERT_TRUE(filler.isOpen());
        // Whole pages, then single bytes into the last one: no room is left for any write.
        const std::string chunk(4096, 'f');
        for (const std::size_t piece : {chunk.size(), std::size_t{1}}) {
            for (ssize_t wrote; (wrote = ::write(filler.fd(), chunk.data(), piece)) > 0;) {
                filled += static_cast<std::size_t>(wrote);
            }
        }
    }
    ASSERT_EQ(::ptrace(PTRACE_DETACH, child.pid(), nullptr, 0), 0);
    const Deadline asleep(waitMs);
    while (!(child.asleep() && child.waitingInCall() == SYS_write) && asleep.leftMs() > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(child.waitingInCall(), SYS_write) << "the child does not wait in its write";
    ::kill(child.pid(), SIGUSR1);
    char taken = 0;
    pollfd noticed{noticeEnd.fd(), POLLIN, 0};
    ASSERT_EQ(::poll(&noticed, 1, waitMs), 1) << "the signal was not taken";
    ASSERT_EQ(::read(noticeEnd.fd(), &taken, 1), 1);
    EXPECT_EQ(taken, 't');

    // Read until the child closes the FIFO, within one deadline, and no more than all there is to
    // come: a writer that never stops (its bytes written again and again) fails the test instead
    // of keeping it reading.
    const std::string expected = logContent(records);
    const std::size_t toCome = static_cast<std::size_t>(before) + filled + expected.size();
    const Deadline reading(waitMs);
    std::string received;
    char bytes[4096];
    while (received.size() <= toCome && reading.leftMs() > 0) {
        pollfd readable{reader.fd(), POLLIN, 0};
        const int ready = ::poll(&readable, 1, reading.leftMs());
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        const ssize_t got = ::read(reader.fd(), bytes, sizeof bytes);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;  // 0: the child closed the FIFO
        received.append(bytes, static_cast<std::size_t>(got));
    }
    ASSERT_LE(received.size(), toCome) << "the log wrote more than it was given";
    const std::optional<int> status = child.waitForExit(waitMs);
    ASSERT_TRUE(status && WIFEXITED(*status)) << "the child did not end";
    EXPECT_EQ(WEXITSTATUS(*status), 0) << "the interrupted write raised a run error";
    ASSERT_GE(received.size(), static_cast<std::size_t>(before) + filled);
    EXPECT_EQ(received.substr(static_cast<std::size_t>(before), filled), std::string(filled, 'f'));
    received.erase(static_cast<std::size_t>(before), filled);
    EXPECT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected) << "the bytes that arrived differ";
}

}  // namespace
}  // namespace keldo
