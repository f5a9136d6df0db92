// The whole program with its standard streams redirected: the ends of a run, their reports and
// exit codes, and what they leave in the output file.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "generator/alias.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"

namespace keldo {
namespace {

// What the output file starts with, compared byte for byte: the title line, then 79 bytes of 0xC4
// and a space, both lines ending in CR LF.
const std::string header = "Output from KELDO v2.0, by Jorv Quembrix & Tobb Dallvek\r\n" + std::string(79, '\xC4') + " \r\n";
// The same words in the same order are passed to WordList::fromWords further down to work out an
// expected alias, so the two lists have to change together.
const std::string tenWordList =
    "Amber\r\nCaptain*\r\nSilent.\r\nNight\r\nDoctor*\r\nWolf.\r\nRusty@\r\nIron\r\nVelvet\r\nStorm.\r\n";

// Compared with the whole of the output, so a match also shows that nothing was printed before or
// after the report.
std::string report(std::string_view text, std::string_view location) {
    return "\r\n" + std::string(text) + " in module KELDO    at address " + std::string(location) + "\r\n";
}

// No KELDO.DAT is written here. NAMES.TXT is the output file when the tail names none, and its old
// content survives only if the list is read before that file is opened for writing.
TEST(ProgramEnds, AMissingWordListIsReportedAndLeavesAnOldOutputFileAlone) {
    test::ScratchDir dir;
    dir.write("NAMES.TXT", "old content");
    const test::ProgramResult result = test::runKeldo(dir.path(), {});
    EXPECT_EQ(result.output, report("File not found", "0002:0000"));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(dir.read("NAMES.TXT"), "old content");
}

// An empty file and a one-word list fail for want of a pair, while a last line of blanks with no
// line end fails as a read past the end. The 40,000-byte word is over the length a word may have.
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
        // The list fails before the output file is created, so not even an empty one is left
        // behind.
        EXPECT_FALSE(std::filesystem::exists(dir / "OUT.TXT"));
    }
}

// Whatever the case of the list on the disk and of the tail, no file is made beside the list that
// a later run could load in its place.
TEST(ProgramEnds, TheWordListNamedAsOutputIsRefusedAndUnharmed) {
    for (const std::string_view onDisk : {"KELDO.DAT", "keldo.dat", "Keldo.Dat"}) {
        for (const std::string_view tail : {"keldo.dat", "KELDO.DAT", "./Keldo.Dat", ".\\keldo.dat"}) {
            SCOPED_TRACE(testing::Message() << "list " << onDisk << ", tail " << tail);
            // A new directory for each of the 12 pairs, so that the count of entries below starts
            // from the list alone.
            test::ScratchDir dir;
            dir.write(onDisk, tenWordList);
            const test::ProgramResult result = test::runKeldo(dir.path(), {std::string(tail)});
            // The address is 0003:0000, where a failure to read the list gives 0002:0000.
            EXPECT_EQ(result.output, report("File already open", "0003:0000"));
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_EQ(dir.read(onDisk), tenWordList);
            // The default-constructed iterator is the end, so this counts directory entries: a
            // second one would be an output file made under another spelling of the name.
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

// The input ends without Esc, and the run still exits with 0. The four keys leave two aliases in
// the file: slot C counts once although both c and C are sent.
TEST(ProgramEnds, TheEndOfRedirectedInputIsAnOrderlyEndWithEverySentAlias) {
    test::ScratchDir dir;
    dir.write("KELDO.DAT", tenWordList);
    // Longer than what the run writes, so any old bytes left after the new text would show. The
    // tail says out.txt, and the existing OUT.TXT has to be the file used.
    dir.write("OUT.TXT", std::string(2000, 'o'));
    const test::ProgramResult result =
        test::runKeldo(dir.path(), {"out.txt"}, "cCqP", test::fixedClock("12:34:56"));
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.output.find("at address"), std::string::npos);
    // Slot C of the first page, then slot P of the second.
    const WordList words = WordList::fromWords({"Amber", "Captain*", "Silent.", "Night", "Doctor*", "Wolf.",
                                                "Rusty@", "Iron", "Velvet", "Storm."});
    RandomSource random;
    // The same time as the fixed clock given to the program, so the draws here repeat the
    // program's own.
    seedFromClock(random, TimeOfDay{12, 34, 56, 0});
    std::string secondPageP;
    // A page has the 16 slots A to P, so P of the second page is draw 16 + 16 = 32. The earlier 31
    // have to be made as well, since each moves the generator on.
    for (int slot = 1; slot <= 32; ++slot) secondPageP = composeAlias(words, random).text();
    EXPECT_EQ(dir.read("OUT.TXT"), header + "Iron Storm\r\n" + secondPageP + "\r\n");
    EXPECT_NE(result.output.find("C            Iron Storm\r\n"), std::string::npos) << "the page as plain text";
}

TEST(ProgramEnds, WithBothStreamsRedirectedTheScreensArePlainTextWithCrLf) {
    test::ScratchDir dir;
    dir.write("KELDO.DAT", tenWordList);
    // The aliases on the page follow from the clock, so this time and the golden file have to
    // change together.
    const test::ProgramResult result = test::runKeldo(dir.path(), {}, "cZ\x1b", test::fixedClock("12:34:56"));
    EXPECT_EQ(result.exitCode, 0);
    // The title, the first page, then the marks of "c" and "Z" as the items they print.
    EXPECT_EQ(result.output, test::readFile(std::filesystem::path(KELDO_SOURCE_DIR) / "tests/main/golden/plain-session.txt"));
}

}  // namespace
}  // namespace keldo
