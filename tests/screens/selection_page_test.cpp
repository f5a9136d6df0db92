#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/run_error.h"
#include "console/headless_presenter.h"
#include "console/text_console.h"
#include "generator/alias.h"
#include "outputlog/output_log.h"
#include "outputlog/output_target.h"
#include "screens/console_lines.h"
#include "screens/selection_page.h"
#include "screens/title_screen.h"
#include "support/child_run.h"
#include "support/scratch_dir.h"
#include "support/screen_dump.h"
#include "support/worked_list.h"

namespace keldo {
namespace {

// The high half of a colour byte is the background and the low half the text: 0x1F is 15, white,
// on 1, blue.
constexpr std::uint8_t whiteOnBlue = 0x1F, whiteOnRed = 0x4F, blackOnRed = 0x40;


// The first page of the ten-word list with the generator seeded at 12:34:56.20.
const std::vector<std::string> firstPage{
    "Captain Amber", "Captain Storm", "Iron Storm",    "Night Silent",  "Iron Silent",  "Captain Night",
    "Velvet Iron",   "Captain Night", "Amber Storm",   "Amber Velvet",  "Velvet Silent", "Velvet Iron",
    "Iron Silent",   "Iron Silent",   "Captain Night", "Iron Wolf",
};

// The rule is 79 bytes and a blank, 80 characters before its line end. records() cuts exactly this
// header off, so a change to its text has to be made here as well.
const std::string header = "Output from KELDO v2.0, by Jorv Quembrix & Tobb Dallvek\r\n" + std::string(79, '\xC4') + " \r\n";

// Rows and columns count from 1 and both ends are included: 1 to 80 gives a whole row.
std::string rowText(const ConsoleModel& model, int row, int first, int last) {
    std::string result;
    for (int column = first; column <= last; ++column) result += static_cast<char>(model.cell(row, column).code);
    return result;
}

// Fills up with blanks to the width of a row, for comparing whole rows; longer text would be cut
// at 80.
std::string padded(std::string text) {
    text.resize(80, ' ');
    return text;
}

// A run from the title screen on: the ten-word list, the worked example's seed, the output log
// in a scratch folder.
class SelectionPageTest : public testing::Test {
protected:
    SelectionPageTest() : previous_(std::filesystem::current_path()) {
        // The log is read back from the scratch folder as NAMES.TXT, so the run must already be
        // working there when the log is opened.
        std::filesystem::current_path(scratch_.path());
        openOutputLog(log_, "", wordListFile_, consoleLines_);
        paintTitleScreen(console_, words_.count(), "NAMES.TXT");
        seedFromClock(random_, TimeOfDay{12, 34, 56, 20});
    }
    // The body runs before the members are destroyed, so the working folder is left before the
    // scratch folder goes.
    ~SelectionPageTest() override { std::filesystem::current_path(previous_); }

    // What the output log holds after it is closed, less the header.
    std::string records() {
        // Closing comes first so that all that was sent is in the file when it is read.
        closeOutputLog(log_);
        const std::string file = scratch_.read("NAMES.TXT");
        EXPECT_EQ(file.substr(0, header.size()), header);
        // substr throws if it starts past the end, so a file shorter than the header is returned
        // whole.
        return file.size() >= header.size() ? file.substr(header.size()) : file;
    }

    // Runs the key wait on `keys`, which must end in a command that leaves the page.
    Command waitFor(std::string_view keys) {
        headless_.queueKeys(keys);
        return waitForCommand(console_, page_, log_);
    }

    // Checks all slots, so those not listed must be unmarked, and an empty list means no marks at
    // all. Slot n stands on row n + 5 and at index n - 1: slot 3 is row 8, index 2. A mark covers
    // columns 1 and 2 only.
    void expectMarked(const std::vector<int>& slots) {
        for (int slot = 1; slot <= pageSlots; ++slot) {
            const bool marked = std::find(slots.begin(), slots.end(), slot) != slots.end();
            const std::uint8_t colour = marked ? whiteOnRed : whiteOnBlue;
            SCOPED_TRACE(testing::Message() << "slot " << slot);
            EXPECT_EQ(console_.model().cell(slot + 5, 1).colour, colour);
            EXPECT_EQ(console_.model().cell(slot + 5, 2).colour, colour);
            EXPECT_EQ(console_.model().cell(slot + 5, 3).colour, whiteOnBlue);
            EXPECT_EQ(page_.slots[static_cast<std::size_t>(slot - 1)].sent, marked);
        }
    }

    // The order matters: console_ is built from headless_ and consoleLines_ from console_.
    // scratch_ comes first and so is destroyed last, after the log.
    test::ScratchDir scratch_;
    std::filesystem::path previous_;
    WordList words_ = WordList::fromWords(tenWords);
    OpenFile wordListFile_;
    HeadlessPresenter headless_;
    TextConsole console_{headless_};
    ConsoleLines consoleLines_{console_};
    OutputLog log_;
    RandomSource random_;
    SelectionPage page_;
};

TEST_F(SelectionPageTest, TheFirstPageOfTheWorkedExample) {
    fillPage(console_, page_, words_, random_);
    const ConsoleModel& model = console_.model();
    for (int slot = 1; slot <= pageSlots; ++slot) {
        SCOPED_TRACE(testing::Message() << "slot " << slot);
        const std::string& alias = firstPage[static_cast<std::size_t>(slot - 1)];
        EXPECT_EQ(page_.slots[static_cast<std::size_t>(slot - 1)].aliasText, alias);
        EXPECT_FALSE(page_.slots[static_cast<std::size_t>(slot - 1)].sent);
        // The letter and 12 blanks take 13 columns, so an alias starts in column 14.
        EXPECT_EQ(rowText(model, slot + 5, 1, 80), padded(std::string(1, static_cast<char>('A' + slot - 1)) +
                                                          std::string(12, ' ') + alias));
        // ASSERT stops at the first wrong cell instead of reporting up to 80 of them.
        for (int column = 1; column <= 80; ++column) ASSERT_EQ(model.cell(slot + 5, column).colour, whiteOnBlue);
    }
    for (int column = 1; column <= 80; ++column) ASSERT_EQ(model.cell(22, column), (Cell{' ', blackOnRed}));
    EXPECT_EQ(model.cursorRow(), 22);
    // One past the last column: after a full row the cursor waits there and has not moved to the
    // next line.
    EXPECT_EQ(model.cursorColumn(), 81);
    test::expectScreenMatchesGolden(model, "screens/golden/first-page.screen");
}

TEST_F(SelectionPageTest, KeysAreClassifiedByTheirFirstCharacter) {
    struct Case {
        std::string keys;
        Command outcome;
    };
    // A key that starts with a zero byte has a second byte, which must be consumed but not taken
    // as a letter: "\0H" must not send slot H. These strings give their length, since a plain
    // literal would end at the zero.
    const Case cases[] = {
        {"\x1b", Command::leave},        {"q", Command::newPage},      {"Q", Command::newPage},
        {"y", Command::newPage},         {"Y", Command::newPage},      {"1", Command::newPage},
        {"\r", Command::newPage},        {"\x08", Command::newPage},   {"\t", Command::newPage},
        {" ", Command::newPage},         {"@", Command::newPage},      {"[", Command::newPage},
        {"`", Command::newPage},         {"{", Command::newPage},      {"~", Command::newPage},
        {"\x03", Command::newPage},      {"\xe9", Command::newPage},   {std::string("\0;", 2), Command::newPage},
        {std::string("\0H", 2), Command::newPage}, {std::string("\0\x1e", 2), Command::newPage},
    };
    fillPage(console_, page_, words_, random_);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key code " << int(static_cast<unsigned char>(c.keys[0])));
        EXPECT_EQ(waitFor(c.keys), c.outcome);
    }
    // One page stood through all the cases, so a single stray send would show here or in the log.
    expectMarked({});
    EXPECT_EQ(records(), "");
}

TEST_F(SelectionPageTest, SendOneWritesASlotOnceAndMarksIt) {
    fillPage(console_, page_, words_, random_);
    // Either case of the letter sends the slot; the second and third presses change nothing.
    EXPECT_EQ(waitFor("cCc\x1b"), Command::leave);
    expectMarked({3});
    EXPECT_EQ(rowText(console_.model(), 8, 1, 2), "C ");
    EXPECT_EQ(records(), "Iron Storm\r\n");
}

TEST_F(SelectionPageTest, SendAllWritesTheRestInSlotOrderAndOnlyOnce) {
    fillPage(console_, page_, words_, random_);
    // C sends slot 3, Z the other slots, and z, a and p then find nothing left to send.
    EXPECT_EQ(waitFor("CZzap\x1b"), Command::leave);
    std::vector<int> all;
    for (int slot = 1; slot <= pageSlots; ++slot) all.push_back(slot);
    expectMarked(all);
    std::string expected = "Iron Storm\r\n";
    for (int slot = 1; slot <= pageSlots; ++slot) {
        if (slot != 3) expected += firstPage[static_cast<std::size_t>(slot - 1)] + "\r\n";
    }
    EXPECT_EQ(records(), expected);
}

TEST_F(SelectionPageTest, ANewPageClearsTheMarksAndTheFlags) {
    fillPage(console_, page_, words_, random_);
    // The zero byte and P are one key: it ends the wait and must not send slot P.
    EXPECT_EQ(waitFor(std::string("a\0P", 3)), Command::newPage);
    fillPage(console_, page_, words_, random_);
    expectMarked({});
    // The second page continues the random sequence, so its alias is read from the page instead of
    // from a list.
    const std::string secondA = page_.slots[0].aliasText;
    EXPECT_EQ(waitFor("A\x1b"), Command::leave);
    expectMarked({1});
    EXPECT_EQ(records(), "Captain Amber\r\n" + secondA + "\r\n");
}

TEST_F(SelectionPageTest, TheRunOutOfKeysEndsTheWait) {
    fillPage(console_, page_, words_, random_);
    // The b is handled before the wait asks for another key, so its record stays in the log.
    EXPECT_THROW(waitFor("b"), InputExhausted);
    EXPECT_EQ(records(), "Captain Storm\r\n");
}

// A send whose write fails (a full disk, a device that takes nothing) leaves its slot as it was:
// neither marked on the screen nor flagged as sent, since its alias never reached the file.
TEST_F(SelectionPageTest, AFailedSendLeavesItsSlotUnmarked) {
    fillPage(console_, page_, words_, random_);
    EXPECT_THROW(waitFor("a"), InputExhausted);
    expectMarked({1});
    // From here every write fails: /dev/full takes no byte, and as a device it is written at once.
    log_.startOnFile(OpenFile{::open("/dev/full", O_WRONLY | O_CLOEXEC)}, false, true, "FULL");
    try {
        // The write has to come before the mark and the flag; in the other order slot 3 would show
        // as sent below.
        waitFor("c");
        ADD_FAILURE() << "the send did not fail";
    } catch (const RunError& failure) {
        EXPECT_EQ(failure.number, error::deviceIoError);
    }
    expectMarked({1});
}

// What the log and the screen were at each commit of a send: the records in the log, and each
// slot's mark as columns 1 and 2 of its row showed it, 'M' in the mark's colours, '.' in the
// aliases', '?' anything else.
struct CommitWatch final : SendCommitHook {
    struct Seen {
        std::uint64_t records;
        std::string marks;
        bool operator==(const Seen&) const = default;
    };

    CommitWatch(const TextConsole& console, const OutputLog& log) : console(console), log(log) {}

    void sendCommitted(OutputLog& committed) override {
        EXPECT_EQ(&committed, &log) << "the hook was handed another log";
        Seen seen{committed.recordsWritten(), ""};
        for (int slot = 1; slot <= pageSlots; ++slot) {
            const std::uint8_t first = console.model().cell(slot + 5, 1).colour;
            const std::uint8_t second = console.model().cell(slot + 5, 2).colour;
            seen.marks += first != second ? '?' : first == whiteOnRed ? 'M' : first == whiteOnBlue ? '.' : '?';
        }
        calls.push_back(seen);
    }

    const TextConsole& console;
    const OutputLog& log;
    std::vector<Seen> calls;
};

std::ostream& operator<<(std::ostream& out, const CommitWatch::Seen& seen) {
    return out << "{" << seen.records << " records, marks " << seen.marks << "}";
}

// Each send is committed once: a letter after its alias is in the log and before its slot is
// marked; Z on a file once every unsent alias is in the log and before any slot is marked. On the
// screen device, whose records are lines on the page, Z keeps the order of DOS: the loop marks
// every slot and appends the unsent ones, then the commit; its marks show at the next key wait. A
// key that sends nothing commits nothing.
TEST_F(SelectionPageTest, EachSendIsCommittedOnceWithItsRecordsInTheLogBeforeItsMarkShows) {
    const std::string none(pageSlots, '.'), all(pageSlots, 'M');
    struct Case {
        std::string keys;
        std::vector<CommitWatch::Seen> calls;
        std::string_view tail = "";
    };
    const Case cases[] = {
        {"c\x1b", {{1, none}}},
        {"cCc\x1b", {{1, none}}},
        {"ca\x1b", {{1, none}, {2, "..M............."}}},
        {"pA\x1b", {{1, none}, {2, "...............M"}}},
        {"Z\x1b", {{16, none}}},
        {"cZ\x1b", {{1, none}, {16, "..M............."}}},
        {"ZzaP\x1b", {{16, none}}},
        {"\x1b", {}},
        {"q", {}},
        // A letter's record is a line on the page, which scrolls it: Z alone shows the order.
        {"Z\x1b", {{16, all}}, "scrn:"},
    };
    CommitWatch watch(console_, log_);
    setSendCommitHook(log_, watch);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "keys " << testing::PrintToString(c.keys) << " to \"" << c.tail << "\"");
        closeOutputLog(log_);
        openOutputLog(log_, c.tail, wordListFile_, consoleLines_);
        fillPage(console_, page_, words_, random_);
        watch.calls.clear();
        waitFor(c.keys);
        EXPECT_EQ(watch.calls, c.calls);
    }
}

// A send whose write fails is not committed.
TEST_F(SelectionPageTest, AFailedSendIsNotCommitted) {
    CommitWatch watch(console_, log_);
    setSendCommitHook(log_, watch);
    for (const std::string_view key : {"c", "Z"}) {
        SCOPED_TRACE(testing::Message() << "key " << key);
        fillPage(console_, page_, words_, random_);
        log_.startOnFile(OpenFile{::open("/dev/full", O_WRONLY | O_CLOEXEC)}, false, true, "FULL");
        EXPECT_THROW(waitFor(key), RunError);
        EXPECT_TRUE(watch.calls.empty());
    }
}

// The terminal program's hook: each send committed to the disk.
struct DiskCommit final : SendCommitHook {
    void sendCommitted(OutputLog& log) override { commitToDisk(log); }
};

// A send that fills the disk on the way (a file-size limit, SIGXFSZ ignored as the program ignores
// it) leaves no slot of it marked or flagged, and the file cut back to the record before it: here
// Z after A, whose fifteen records do not fit.
TEST_F(SelectionPageTest, ASendThatFillsTheDiskLeavesTheFileAndThePageAsBeforeIt) {
    const test::ChildEnd end = test::inChild([&](std::string& report) -> int {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit fileSize{200, 200};
        if (::setrlimit(RLIMIT_FSIZE, &fileSize) != 0) return test::childSetUpFailed;
        DiskCommit disk;
        setSendCommitHook(log_, disk);
        fillPage(console_, page_, words_, random_);
        try {
            waitFor("a");
        } catch (const InputExhausted&) {
        }
        int number = 0;
        try {
            waitFor("Z");
        } catch (const RunError& failure) {
            number = failure.number;
        }
        for (int slot = 1; slot <= pageSlots; ++slot) {
            const bool marked = console_.model().cell(slot + 5, 1).colour == whiteOnRed;
            const bool sent = page_.slots[static_cast<std::size_t>(slot - 1)].sent;
            report += marked != sent ? '?' : marked ? 'M' : '.';
        }
        return number;
    });
    EXPECT_EQ(end.code, error::diskFull);
    EXPECT_EQ(end.report, "M...............") << "M: marked and flagged, '.': neither, '?': one of them";
    EXPECT_EQ(scratch_.read("NAMES.TXT"), header + "Captain Amber\r\n");
}

TEST_F(SelectionPageTest, LongLinesScrollThePageButMarksStayOnTheSlotRows) {
    // Every alias is 81 characters: each line takes two rows.
    words_ = WordList::fromWords({std::string(40, 'L') + "*", std::string(40, 'T') + "."});
    fillPage(console_, page_, words_, random_);
    const ConsoleModel& model = console_.model();
    EXPECT_EQ(rowText(model, 21, 1, 41), std::string(40, 'T') + " ");  // slot P's second row
    // Sixteen slots of two rows need 32 rows, so the page has scrolled until slot P's first row is
    // 20, one above its usual place.
    EXPECT_EQ(rowText(model, 20, 1, 14), "P            L");
    EXPECT_EQ(model.cell(22, 1), (Cell{' ', blackOnRed}));
    EXPECT_EQ(waitFor("Z\x1b"), Command::leave);
    // The mark goes to the fixed row 16 + 5 = 21, writing "P " over the first two letters of the
    // second word there.
    EXPECT_EQ(rowText(model, 21, 1, 2), "P ");
    EXPECT_EQ(model.cell(21, 1).colour, whiteOnRed);
    std::string expected;
    // The log gets each alias on one line, however the screen broke it.
    for (int slot = 1; slot <= pageSlots; ++slot) expected += std::string(40, 'L') + " " + std::string(40, 'T') + "\r\n";
    EXPECT_EQ(records(), expected);
}

}  // namespace
}  // namespace keldo
