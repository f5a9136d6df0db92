// The real program's command line: what each argument vector gives (exit code, standard output,
// standard error, files made), and the modes without a screen against the pages they stand for.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/quoted.h"
#include "generator/alias.h"
#include "run/options.h"
#include "support/child_process.h"
#include "support/program_run.h"
#include "support/pty_terminal.h"
#include "support/scratch_dir.h"
#include "support/worked_list.h"

namespace keldo {
namespace {

// Closes the standard error text of a usage error, which exits with 2. The run errors in these
// tables exit with 1 and go without it, so a case that changes from one kind to the other must
// change both its code and this tail.
const std::string tryHelp = "Try 'keldo --help' for more information.\n";

// Gives the names alone, without their paths, and does not go into subfolders; a subfolder shows
// up by its own name. The folder iterator gives its entries in no fixed order, so the set's
// sorting is what makes the result comparable with a written list.
std::set<std::string> filesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// Writes an argument vector for a failure message. The brackets show where one argument ends and
// the next begins: {"my", "picks.txt"} gives "keldo [my] [picks.txt]", and an empty argument is
// still seen as [].
std::string shown(const std::vector<std::string>& arguments) {
    std::string text = "keldo";
    for (const std::string& argument : arguments) text += " [" + argument + "]";
    return text;
}

// The first `count` aliases of `words` seeded at `time`, one a line ending in LF.
std::string aliasLines(const std::vector<std::string>& words, TimeOfDay time, int count) {
    // Works the expectation out in this process with the generator's own functions, so a
    // comparison with it tests how the program is driven, not the generator itself. The literal
    // aliases in other tests are what would notice a change in the generator.
    const WordList list = WordList::fromWords(words);
    RandomSource random;
    // Seeded once, before the loop: the aliases are successive draws from one random source, and
    // seeding again for each line would repeat the first alias.
    seedFromClock(random, time);
    std::string lines;
    for (int i = 0; i < count; ++i) lines += composeAlias(list, random).text() + "\n";
    return lines;
}

// --help as the program in its build folder gives it: naming the man page the build configured
// beside it.
std::string builtHelp() {
    // canonical throws when keldo.1 does not stand beside the program, so the tests that use this
    // need the man page built as well. quotedName matters when the build folder's path holds a
    // blank, since the help then shows the path in quotes.
    return usageText("man " + quotedName(std::filesystem::canonical(test::keldoProgram().parent_path() / "keldo.1").string()));
}

// Each row runs in a scratch folder of its own that holds only KELDO.DAT, and is then checked for
// its exit code, both output streams and the exact set of files left behind.
TEST(CommandLine, EachArgumentVectorAndItsOutcome) {
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::optional<std::string> output;  // empty: the screens as plain text, not compared
        // Compared in full, so a run that must say nothing on standard error has the empty text
        // here.
        std::string errors;
        std::set<std::string> files;         // besides KELDO.DAT
    };
    // Seeded at 12:34:56.00, yet the row with --at=12:34:55.50 expects these lines too: from the
    // half second on, a time counts as the next whole second.
    const std::string firstThree = aliasLines(tenWords, {12, 34, 56, 0}, 3);
    // The first argument that settles the outcome wins: "--help --bogus" prints the help, while
    // "--bogus --help" is refused. A long option may be cut short while it stays unique, so --he
    // works, but --l fits both --list and --lf. The count 99999999999999999999 lies above
    // 18446744073709551615, the largest 64-bit number. Several words make one output name, joined
    // by blanks and put in capitals: my picks.txt makes "MY PICKS.TXT".
    const Case cases[] = {
        {{"--help"}, 0, builtHelp(), "", {}},
        {{"-h"}, 0, builtHelp(), "", {}},
        {{"--he"}, 0, builtHelp(), "", {}},
        {{"--help", "--bogus"}, 0, builtHelp(), "", {}},
        {{"--version"}, 0, versionText(), "", {}},
        {{"-V"}, 0, versionText(), "", {}},
        {{"--bogus"}, 2, "", "keldo: unrecognized option '--bogus'\n" + tryHelp, {}},
        {{"--bogus", "--help"}, 2, "", "keldo: unrecognized option '--bogus'\n" + tryHelp, {}},
        {{"-x"}, 2, "", "keldo: invalid option -- 'x'\n" + tryHelp, {}},
        {{"--bogus=3"}, 2, "", "keldo: unrecognized option '--bogus=3'\n" + tryHelp, {}},
        {{"--=3"}, 2, "", "keldo: unrecognized option '--=3'\n" + tryHelp, {}},
        {{"--a=1"}, 2, "", "keldo: option '--a=1' is ambiguous; possibilities: '--at' '--ascii' '--append'\n" + tryHelp, {}},
        {{"--app=1"}, 2, "", "keldo: option '--append' doesn't allow an argument\n" + tryHelp, {}},
        {{"-odd.txt"}, 2, "", "keldo: invalid option -- 'o'\n" + tryHelp, {}},
        {{"--help=yes"}, 2, "", "keldo: option '--help' doesn't allow an argument\n" + tryHelp, {}},
        {{"--l"}, 2, "", "keldo: option '--l' is ambiguous; possibilities: '--list' '--lf'\n" + tryHelp, {}},
        {{"--count"}, 2, "", "keldo: option '--count' requires an argument\n" + tryHelp, {}},
        {{"-n"}, 2, "", "keldo: option requires an argument -- 'n'\n" + tryHelp, {}},
        {{"--count=x"}, 2, "", "keldo: invalid count 'x' for --count: use a whole number from 0 to 18446744073709551615\n" + tryHelp, {}},
        {{"-n", "-1"}, 2, "", "keldo: invalid count '-1' for --count: use a whole number from 0 to 18446744073709551615\n" + tryHelp, {}},
        {{"-n", "99999999999999999999"}, 2, "",
         "keldo: invalid count '99999999999999999999' for --count: use a whole number from 0 to 18446744073709551615\n" + tryHelp, {}},
        {{"--at=25:00"}, 2, "", "keldo: invalid time '25:00' for --at: use HH:MM, HH:MM:SS or HH:MM:SS.hh\n" + tryHelp, {}},
        {{"--at", "noon"}, 2, "", "keldo: invalid time 'noon' for --at: use HH:MM, HH:MM:SS or HH:MM:SS.hh\n" + tryHelp, {}},
        {{"--list="}, 2, "", "keldo: the --list file name is empty\n" + tryHelp, {}},
        {{"-n", "3", "--stats"}, 2, "", "keldo: --count and --stats cannot be used together\n" + tryHelp, {}},
        {{"-n", "3", "out.txt"}, 2, "", "keldo: an output file name cannot be given with --count, which writes to standard output: send that to "
         "a file with > FILE\n" + tryHelp, {}},
        {{"--stats", "out.txt"}, 2, "", "keldo: an output file name cannot be given with --stats, which writes to standard output: send that to "
         "a file with > FILE\n" + tryHelp, {}},
        {{"-an", "3"}, 2, "", "keldo: --append cannot be used with --count, which writes no output file\n" + tryHelp, {}},
        {{"--stats", "--at", "12:00"}, 2, "",
         "keldo: --at cannot be used with --stats, which looks at every second of the day\n" + tryHelp, {}},
        {{"--at", "12:34:56", "-n", "3"}, 0, firstThree, "", {}},
        {{"-t12:34:56", "-n3"}, 0, firstThree, "", {}},
        {{"--count=3", "--at=12:34:55.50"}, 0, firstThree, "", {}},
        {{"-n", "0"}, 0, "", "", {}},
        {{"-n", "1", "--list", "other.dat"}, 1, "", "keldo: other.dat: No such file or directory\n", {}},
        {{}, 0, std::nullopt, "", {"NAMES.TXT"}},
        {{"--"}, 0, std::nullopt, "", {"NAMES.TXT"}},
        {{"--", "-odd.txt"}, 0, std::nullopt, "", {"-ODD.TXT"}},
        {{"my", "picks.txt"}, 0, std::nullopt, "", {"MY PICKS.TXT"}},
        {{"out.txt", "--help"}, 0, builtHelp(), "", {}},
        {{"out.txt", "-n", "5"}, 2, "",
         "keldo: an output file name cannot be given with --count, which writes to standard output: send that to a file "
         "with > FILE\n" + tryHelp, {}},
        {{"out.txt", "-x"}, 2, "", "keldo: invalid option -- 'x'\n" + tryHelp, {}},
        {{"my", "-a", "picks.txt"}, 0, std::nullopt, "", {"MY PICKS.TXT"}},
        {{"-"}, 0, std::nullopt, "", {"-"}},
        {{"-a", "--at", "12:00", "x"}, 0, std::nullopt, "", {"X"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(shown(c.arguments));
        // A new folder for each row, so that a file made by one run can neither satisfy nor spoil
        // the file check of the next.
        test::ScratchDir dir;
        dir.write("KELDO.DAT", tenWordList);
        // Only the screen runs read keys: one that ends at once could leave a key unread in a pipe
        // it has closed.
        const test::ProgramResult result = test::runKeldo(dir.path(), c.arguments, c.output ? "" : "\x1b");
        EXPECT_EQ(result.exitCode, c.exitCode);
        // A row without an expected output is a run of the screens; its text is left unchecked
        // here, and the exit code, the errors and the files decide.
        if (c.output) {
            EXPECT_EQ(result.output, *c.output);
        }
        EXPECT_EQ(result.errors, c.errors);
        // The word list is added here, so that a row names only what its run makes. Equality then
        // works both ways: a missing output file fails, and so does a stray one from a mode that
        // should write none.
        std::set<std::string> files = c.files;
        files.insert("KELDO.DAT");
        EXPECT_EQ(filesIn(dir.path()), files);
        // The list is input only: a run must leave its bytes alone even when it makes an output
        // file beside it.
        EXPECT_EQ(dir.read("KELDO.DAT"), tenWordList);
    }
}

// Options after the output name act as before it, unless POSIXLY_CORRECT asks for the order of
// POSIX, where the first word that is not an option ends them. Set is set, whatever its value:
// the empty text too.
TEST(CommandLine, OptionsAfterTheNameUnlessPosixlyCorrectIsSet) {
    // An output file as an earlier run would have left it: the title line, a rule of 79 bytes C4h
    // with a blank after it, and one alias, with CR LF at the end of each line.
    const std::string old = "Output from KELDO v2.0, by Jorv Quembrix & Tobb Dallvek\r\n" + std::string(79, '\xC4') +
                            " \r\nOld Pick\r\n";
    struct Case {
        std::vector<std::string> arguments;
        // Three states, which a plain string could not tell apart: unset, set to a text, and set
        // to the empty text, which must act like the second.
        std::optional<std::string> posixlyCorrect;  // its value; empty: unset
        int exitCode;
        std::map<std::string, std::string> files;  // every file but KELDO.DAT, and its bytes
    };
    // Cuts off the last line, "Old Pick" and its CR LF, which is 8 + 2 = 10 bytes. A change of
    // that alias in old must change this number too.
    const std::string header = old.substr(0, old.size() - 10);
    // Only Esc is pressed, so no alias is added and the files show how the words were read. With
    // -a taken as an option, PARTY.TXT keeps its bytes, where a run without it would have replaced
    // them. With -a taken as part of the name, PARTY.TXT stays untouched and a new "PARTY.TXT -A"
    // holds the header alone. The last row has -a before the name, where it acts in either order,
    // and -n 5 after it, which joins the name.
    const Case cases[] = {
        {{"party.txt", "-a"}, std::nullopt, 0, {{"PARTY.TXT", old}}},
        {{"party.txt", "-a"}, "1", 0, {{"PARTY.TXT", old}, {"PARTY.TXT -A", header}}},
        {{"party.txt", "-a"}, "", 0, {{"PARTY.TXT", old}, {"PARTY.TXT -A", header}}},
        {{"party.txt", "--", "-a"}, std::nullopt, 0, {{"PARTY.TXT", old}, {"PARTY.TXT -A", header}}},
        {{"out.txt", "-n", "5"}, "1", 0, {{"PARTY.TXT", old}, {"OUT.TXT -N 5", header}}},
        {{"-a", "party.txt", "-n", "5"}, "1", 0, {{"PARTY.TXT", old}, {"PARTY.TXT -N 5", header}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(shown(c.arguments) + (c.posixlyCorrect ? " with POSIXLY_CORRECT=[" + *c.posixlyCorrect + "]" : ""));
        test::ScratchDir dir;
        dir.write("KELDO.DAT", tenWordList);
        // Stands in capitals because the program turns the output name into capitals: party.txt on
        // the command line means this file.
        dir.write("PARTY.TXT", old);
        std::vector<std::string> environment;
        // A row without a value adds nothing to the environment, while the empty text adds
        // "POSIXLY_CORRECT=", which is set but empty.
        if (c.posixlyCorrect) environment.push_back("POSIXLY_CORRECT=" + *c.posixlyCorrect);
        const test::ProgramResult result = test::runKeldo(dir.path(), c.arguments, "\x1b", environment);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.errors, "");
        // Names and bytes are compared together in one map, so a run that wrote the right bytes
        // under the wrong name fails as surely as one that wrote the wrong bytes.
        std::map<std::string, std::string> files;
        for (const std::string& name : filesIn(dir.path())) {
            if (name != "KELDO.DAT") files[name] = dir.read(name);
        }
        EXPECT_EQ(files, c.files);
    }
}

// Asks for 48 aliases, three pages of 16, to show that a count runs on from page to page without a
// gap or a repeat at the joins.
TEST(CommandLine, CountGivesThePagesInOrder) {
    test::ScratchDir dir;
    dir.write("KELDO.DAT", tenWordList);
    const test::ProgramResult result = test::runKeldo(dir.path(), {"--at", "12:34:56", "-n", "48"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.errors, "");
    // The first page of the worked list, then the two after it.
    const std::string firstPage =
        "Captain Amber\nCaptain Storm\nIron Storm\nNight Silent\nIron Silent\nCaptain Night\nVelvet Iron\n"
        "Captain Night\nAmber Storm\nAmber Velvet\nVelvet Silent\nVelvet Iron\nIron Silent\nIron Silent\n"
        "Captain Night\nIron Wolf\n";
    // Both comparisons are needed. This one covers all 48 lines but draws them with the same
    // generator code as the program; the next holds the first 16 as written text, which stays put
    // when that code changes.
    EXPECT_EQ(result.output, aliasLines(tenWords, {12, 34, 56, 0}, 48));
    EXPECT_EQ(result.output.substr(0, firstPage.size()), firstPage);
}

// Uses 16383 words, the most that a list may hold without --list, and compares 1000 aliases at
// each time with those drawn in this process.
TEST(CommandLine, CountOnALargeListAtSeveralSecondsAndWordsKeptByteForByte) {
    std::vector<std::string> words;
    std::string list;
    for (int i = 0; i < 16383; ++i) {
        // 7919 and 16383 have no common factor, so i * 7919 % 16383 meets each number below 16383
        // once and no two words are alike: i = 1 gives w7919, 2 gives w15838 and 3 gives w7374.
        // The largest product, 16382 * 7919, is about 130 million and fits an int.
        std::string word = "w" + std::to_string(i * 7919 % 16383);
        // The marks are added independently, so some words carry several. For i = 143, which is 11
        // * 13, the word is "w1990*.", with a mark standing before its last one; for i = 0 it is
        // "w0*.@" followed by the three high bytes, so that it does not end in a mark at all.
        if (i % 11 == 0) word += "*";
        if (i % 13 == 0) word += ".";
        if (i % 17 == 0) word += "@";
        if (i % 19 == 0) word += "\xE9\x82\xC4";  // bytes above 7Fh go out unchanged
        // The same word goes to both sides in the same order: to the vector for the expected
        // aliases and to the text that the program reads. A difference in order would change each
        // draw that lands on it.
        words.push_back(word);
        list += word + "\r\n";
    }
    test::ScratchDir dir;
    dir.write("big.dat", list);
    // Midnight, a time with one-digit parts, and the last half second of the day, where counting
    // up to the next whole second reaches the day's end.
    for (const TimeOfDay time : {TimeOfDay{0, 0, 0, 0}, TimeOfDay{9, 5, 7, 0}, TimeOfDay{23, 59, 59, 50}}) {
        // The longest text, such as 23:59:59.50, takes 11 characters and the closing zero, so 16
        // bytes are enough.
        char at[16];
        std::snprintf(at, sizeof at, "%02d:%02d:%02d.%02d", time.hour, time.minute, time.second, time.hundredths);
        SCOPED_TRACE(at);
        const test::ProgramResult result = test::runKeldo(dir.path(), {"--list=big.dat", "--at", at, "-n", "1000"});
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.output, aliasLines(words, time, 1000));
    }
}

// Runs the same list twice, into a pipe and on a pseudo-terminal, because the program treats the
// two differently: the pipe must receive the words' bytes unchanged, the terminal only what cannot
// steer it.
TEST(CommandLine, ACountOnATerminalShowsControlBytesOfWordsAsQuestionMarks) {
    // Two words a list, so every alias holds both; the pipe gets the bytes as they are.
    struct Case {
        const char* what;
        // The words as the list holds them, with the closing '*' or '.' that fixes their place in
        // the alias. The two expected forms below are written without that mark.
        std::string lead;
        std::string tail;
        std::string leadOnTerminal;
        std::string tailOnTerminal;
    };
    const Case cases[] = {
        {"escape sequences and the bell", "\x1b[2J\a*", "\x1b]0;title\x07.", "?[2J?", "?]0;title?"},
        {"bytes 80h-9Fh of a code page 437 list, which a terminal may take for C1 controls",
         "Caf\x82\x9B*", "Stra\xE1" "e\x7F.", "Caf??", "Stra\xE1" "e?"},
        {"C1 controls of a UTF-8 list", "Caf\xC3\xA9\xC2\x9B*", "Zo\xC3\xAB\xC2\x85.", "Caf\xC3\xA9?", "Zo\xC3\xAB?"},
        // U+0080 and U+009F, the first and the last of them, and U+00A0 (no-break space), the first
        // character after them, which is kept.
        {"the edges of the C1 controls of a UTF-8 list", "A\xC2\x80" "B\xC2\x9F*", "C\xC2\xA0" "D.", "A?B?",
         "C\xC2\xA0" "D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ScratchDir dir;
        dir.write("KELDO.DAT", c.lead + "\r\n" + c.tail + "\r\n");
        // Drops the mark at the end, which is part of the list but not of the alias.
        const std::string lead = c.lead.substr(0, c.lead.size() - 1);
        const std::string tail = c.tail.substr(0, c.tail.size() - 1);
        const test::ProgramResult piped = test::runKeldo(dir.path(), {"-n", "2"});
        EXPECT_EQ(piped.exitCode, 0);
        // With one word that can only lead and one that can only end, a single alias is possible,
        // so a count of 2 gives it twice whatever the clock says. That is why no --at is needed
        // here.
        EXPECT_EQ(piped.output, lead + " " + tail + "\n" + lead + " " + tail + "\n");

        test::PtyOptions onTerminal;
        onTerminal.argv = {KELDO_PROGRAM, "-n", "2"};
        onTerminal.workingDirectory = dir.path();
        test::PtyTerminal terminal(onTerminal);
        const auto status = terminal.waitExit();
        // Stops here when the program did not end well, since its output would then say little.
        // The first test also covers a wait that ran out, before status is read.
        ASSERT_TRUE(status && status->exited && status->code == 0) << terminal.rawOutput();
        // The program writes LF alone, as the pipe shows; the terminal driver turns it into CR LF
        // on the way out, so the expected line ends in both.
        const std::string line = c.leadOnTerminal + " " + c.tailOnTerminal + "\r\n";
        EXPECT_EQ(terminal.rawOutput(), line + line);
    }
}

// The first `count` different aliases of `words` seeded at `time`, in the order the pages give
// them, the words joined by `delimiter`, one a line.
std::string uniqueAliasLines(const std::vector<std::string>& words, TimeOfDay time, std::size_t count,
                             const std::string& delimiter = " ") {
    // The words must give at least count different aliases, or the loop below never ends: with the
    // ten-word list 38 can be had and 39 cannot. The rows that ask the program for more therefore
    // call this with the number that exists.
    const WordList list = WordList::fromWords(words);
    RandomSource random;
    seedFromClock(random, time);
    std::set<std::string> seen;
    std::string lines;
    while (seen.size() < count) {
        const Alias alias = composeAlias(list, random);
        const std::string line = alias.lead + delimiter + alias.tail;
        // insert reports whether the line is new. The set serves only to know what has been seen,
        // while lines keeps the order of the draws, which the set's alphabetical order would lose.
        if (seen.insert(line).second) lines += line + "\n";
    }
    return lines;
}

// --delimiter and --unique shape the lines of --count; without it they are refused.
TEST(CommandLine, DelimiterAndUniqueShapeTheLinesOfACount) {
    // Each row brings its own list, because how many different aliases there are depends on the
    // words, and that number appears in the error text.
    struct Case {
        std::vector<std::string> arguments;
        std::string list;  // KELDO.DAT
        int exitCode;
        std::string output;
        std::string errors;
    };
    const TimeOfDay at{12, 34, 56, 0};
    const std::string firstThree = aliasLines(tenWords, at, 3);
    // Makes the expected lines by putting the delimiter in place of each blank. This holds only
    // because none of the ten words has a blank of its own.
    const auto joinedBy = [&](const std::string& delimiter) {
        std::string lines = firstThree;
        // The search goes on after the text just put in. With " and " it would otherwise find the
        // delimiter's own first blank again and never finish. The empty delimiter works too: the
        // blank is gone, so the search may go on from the same place.
        for (std::size_t blank = lines.find(' '); blank != std::string::npos; blank = lines.find(' ', blank + delimiter.size())) {
            lines.replace(blank, 1, delimiter);
        }
        return lines;
    };
    // The same words as the rows' "Amber, Amber, Iron" lists. Their six ordered pairs fall
    // together in twos: Amber Amber, Amber Iron and Iron Amber, which leaves three different
    // aliases.
    const std::vector<std::string> alike{"Amber", "Amber", "Iron"};
    // A count that cannot be met with -u still prints what there is, then exits with 1 and names
    // the largest count that would work. Of two delimiters the last one counts. In -u=1 the '=' is
    // read as a further short option, hence the error about '=', while --unique=1 is refused for
    // its argument.
    const Case cases[] = {
        {{"-n", "3", "-d", "-"}, tenWordList, 0, "Captain-Amber\nCaptain-Storm\nIron-Storm\n", ""},
        {{"-n3", "-d-"}, tenWordList, 0, joinedBy("-"), ""},
        {{"-n", "3", "--delimiter="}, tenWordList, 0, joinedBy(""), ""},
        {{"-n", "3", "--del", " and "}, tenWordList, 0, joinedBy(" and "), ""},
        {{"-n", "3", "-d", "\t"}, tenWordList, 0, joinedBy("\t"), ""},
        {{"-n", "3", "-d", "-", "-d", "+"}, tenWordList, 0, joinedBy("+"), ""},
        {{"-n", "16", "-u"}, tenWordList, 0, uniqueAliasLines(tenWords, at, 16), ""},
        {{"-un", "38", "-d", ","}, tenWordList, 0, uniqueAliasLines(tenWords, at, 38, ","), ""},
        {{"-n", "0", "--unique"}, tenWordList, 0, "", ""},
        // The ten words give 38 pairs, all different: the 38, then why there is no 39th.
        {{"-n", "39", "-u"}, tenWordList, 1, uniqueAliasLines(tenWords, at, 38),
         "keldo: KELDO.DAT: the list gives only 38 different aliases, fewer than the 39 asked for; ask for at most "
         "38\n"},
        {{"-n", "1000000", "-u", "-d", "+"}, tenWordList, 1, uniqueAliasLines(tenWords, at, 38, "+"),
         "keldo: KELDO.DAT: the list gives only 38 different aliases, fewer than the 1000000 asked for; ask for at "
         "most 38\n"},
        // Three words give six pairs, but two words are alike and so are two of their aliases: the
        // three different ones come first, then why there are no more.
        {{"-n", "5", "-u"}, "Amber\r\nAmber\r\nIron\r\n", 1, uniqueAliasLines(alike, at, 3),
         "keldo: KELDO.DAT: the list gives only 3 different aliases (some of its words are alike), fewer than the 5 "
         "asked for; ask for at most 3\n"},
        {{"-n", "3", "-u"}, "Amber\r\nAmber\r\nIron\r\n", 0, uniqueAliasLines(alike, at, 3), ""},
        {{"-d", "-"}, tenWordList, 2, "",
         "keldo: --delimiter goes with --count, which prints the aliases: add -n N\n" + tryHelp},
        {{"--unique", "out.txt"}, tenWordList, 2, "",
         "keldo: --unique goes with --count, which prints the aliases: add -n N\n" + tryHelp},
        {{"--stats", "-u"}, tenWordList, 2, "",
         "keldo: --unique goes with --count, which prints the aliases: add -n N\n" + tryHelp},
        {{"-n", "3", "-d"}, tenWordList, 2, "", "keldo: option requires an argument -- 'd'\n" + tryHelp},
        {{"-n", "3", "-u=1"}, tenWordList, 2, "", "keldo: invalid option -- '='\n" + tryHelp},
        {{"-n", "3", "--unique=1"}, tenWordList, 2, "", "keldo: option '--unique' doesn't allow an argument\n" + tryHelp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(shown(c.arguments));
        test::ScratchDir dir;
        dir.write("KELDO.DAT", c.list);
        // Puts the time before the row's own arguments, so that each run draws from the seed used
        // for the expected lines.
        std::vector<std::string> arguments{"--at", "12:34:56"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const test::ProgramResult result = test::runKeldo(dir.path(), arguments);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.output, c.output);
        EXPECT_EQ(result.errors, c.errors);
        // No row may leave an output file, not even the refused one that names out.txt: the
        // refusal comes before any file is made.
        EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{"KELDO.DAT"});
    }
}

// The delimiter is the user's own text: on a terminal it goes out as given, while a word's control
// bytes become '?'.
TEST(CommandLine, ADelimiterGoesToATerminalAsGiven) {
    // The ESC in the first word and the tab given as delimiter are both control bytes, which lets
    // one line show the difference: the word's byte comes out as '?' and the delimiter's as
    // itself.
    test::ScratchDir dir;
    dir.write("KELDO.DAT", "Lead\x1b*\r\nTail.\r\n");
    test::PtyOptions onTerminal;
    onTerminal.argv = {KELDO_PROGRAM, "-n", "1", "-d", "\t"};
    onTerminal.workingDirectory = dir.path();
    test::PtyTerminal terminal(onTerminal);
    const auto status = terminal.waitExit();
    ASSERT_TRUE(status && status->exited && status->code == 0) << terminal.rawOutput();
    EXPECT_EQ(terminal.rawOutput(), "Lead?\tTail\r\n");
}

TEST(CommandLine, ListsWithLineEndsOfLfAloneReadAsWordsWithLf) {
    test::ScratchDir dir;
    // The words of tenWords in the same order, with LF where the usual list has CR LF. The order
    // matters because the expected lines are drawn from tenWords.
    dir.write("unix.txt", "Amber\nCaptain*\nSilent.\nNight\nDoctor*\nWolf.\nRusty@\nIron\nVelvet\nStorm.\n");
    const test::ProgramResult withLf = test::runKeldo(dir.path(), {"--lf", "-l", "unix.txt", "-t", "12:34:56", "-n", "32"});
    EXPECT_EQ(withLf.exitCode, 0);
    EXPECT_EQ(withLf.output, aliasLines(tenWords, {12, 34, 56, 0}, 32));
    // Without it the ten lines are one word, and no alias can be formed: the report says why.
    const test::ProgramResult without = test::runKeldo(dir.path(), {"-l", "unix.txt", "-t", "12:34:56", "-n", "32"});
    // The numbers "1 of 1" in the error below are the usable words and the words in the list: ten
    // lines have become one word, and an alias needs two.
    EXPECT_EQ(without.exitCode, 1);
    EXPECT_EQ(without.output, "");
    EXPECT_EQ(without.errors,
              "keldo: unix.txt: no alias can be formed: the list has fewer than two words that do not end in '@' (1 of 1); "
              "its lines end in LF alone, which join into one word: --lf reads each such line as a word\n");
}

TEST(CommandLine, ACountEndsQuietlyWhenItsReaderGoes) {
    test::ScratchDir dir;
    dir.write("KELDO.DAT", tenWordList);
    // PIPESTATUS[0] is the status of the program at the head of the pipe, where $? would give that
    // of head. It belongs to bash, so the script must not be run by plain sh. A count of 100000000
    // keeps the program writing long after head has taken its two lines and gone.
    dir.write("run.sh", "'" + test::keldoProgram().string() + "' -n 100000000 | head -n 2 > lines; echo \"${PIPESTATUS[0]}\" > status\n");
    // The script's own status is that of its last command, the echo, so 0 says only that the
    // script ran; how the program ended is read from the status file.
    ASSERT_EQ(std::system(("cd '" + dir.path().string() + "' && bash run.sh 2> errors").c_str()), 0);
    const std::string lines = dir.read("lines");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2);
    EXPECT_EQ(dir.read("status"), "0\n");
    EXPECT_EQ(dir.read("errors"), "");
}

}  // namespace
}  // namespace keldo

namespace keldo {
namespace {

// Builds the report as it stands on standard output, in a line of its own with CR LF before and
// after it. The location is passed in because it differs from one error to another.
std::string report(std::string_view text, std::string_view location) {
    return "\r\n" + std::string(text) + " in module KELDO    at address " + std::string(location) + "\r\n";
}

// No KELDO.DAT, but two lists whose names differ from it only in case: neither is taken, and the
// line says which they are instead of pointing at the sample list.
TEST(CommandLine, ListsNamedKeldoDatInSeveralCasesAreNamed) {
    test::ScratchDir dir;
    // The two files exist side by side only where the file system tells capitals from small
    // letters; elsewhere the second write would replace the first.
    dir.write("keldo.dat", tenWordList);
    dir.write("Keldo.Dat", tenWordList);
    const test::ProgramResult result = test::runKeldo(dir.path(), {});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output, report("File not found", "0002:0000"));
    // The names come in byte order, capitals before small letters, so Keldo.Dat stands first
    // although keldo.dat was written first.
    EXPECT_EQ(result.errors, "keldo: KELDO.DAT: several files in " + std::filesystem::canonical(dir.path()).string() +
                                 " differ from that name only in case (Keldo.Dat, keldo.dat); rename the one to read to KELDO.DAT\n");
}

// A program with no sample list beside it (copied on its own) still says what to do.
TEST(CommandLine, AProgramWithoutASampleListSaysHowToGiveItOne) {
    test::ScratchDir dir;
    std::filesystem::create_directory(dir / "bin");
    // Copies the program and nothing else, so that no sample list can be found from where the copy
    // stands. It runs in the folder above bin, which has no list either.
    std::filesystem::copy_file(test::keldoProgram(), dir / "bin/keldo");
    const test::ProgramResult result = test::runProgram(dir / "bin/keldo", dir.path(), {});
    EXPECT_EQ(result.exitCode, 1);
    // With no sample to name, the advice changes: write a list or give one with --list, instead of
    // a path to copy from.
    EXPECT_EQ(result.errors, "keldo: KELDO.DAT: no word list in " + std::filesystem::canonical(dir.path()).string() +
                                 "; write one there, a word a line, or name one with keldo --list FILE\n");
}

// Standard output holds the report exactly as ever; standard error the line that says what
// happened and what to do.
TEST(CommandLine, EachRunErrorSaysOnStandardErrorWhatHappened) {
    // The two streams are checked apart: report is the short fixed text on standard output, errors
    // the line with the name, the reason and the remedy on standard error.
    struct Case {
        const char* name;
        std::string list;  // KELDO.DAT; empty: none
        std::vector<std::string> arguments;
        std::string report;
        std::string errors;  // with FOLDER for the scratch folder's full path
    };
    const std::string sample = test::builtSampleList();
    std::string tooMany;
    // 16384 words, one more than the limit that the error text names.
    for (int i = 0; i < 16384; ++i) tooMany += "w\r\n";
    // Words 1 and 2 usable, the rest excluded: the generator never draws 1 and 2 together.
    std::string neverTogether = "Amber\r\nIron\r\n";
    // Starts at 2 because Amber and Iron are already there, which makes 16383 words in all: the
    // largest list that is still read. One more would give the error of the row with too many
    // words instead.
    for (int i = 2; i < 16383; ++i) neverTogether += "Rusty@\r\n";
    // The same list may be refused for different reasons depending on its line ends. With CR LF,
    // "Solo" and "No@" are two words, one of them usable, so the error says 1 of 2; three lines
    // ending in LF alone are one word, so it says 1 of 1 and points to --lf. An error repeats the
    // name as it was typed, in quotes when it holds a blank or a control byte.
    const Case cases[] = {
        {"no list", "", {}, report("File not found", "0002:0000"),
         "keldo: KELDO.DAT: no word list in FOLDER; copy the sample list " + sample + " here, or run keldo --list " + sample + "\n"},
        {"no list named", "", {"--list", "mine.txt"}, report("File not found", "0002:0000"),
         "keldo: mine.txt: No such file or directory\n"},
        {"list a folder", "", {"--list", "."}, report("Path/File access error", "0002:0000"),
         "keldo: .: is a folder, not a word list; name a file in it, as in --list ./KELDO.DAT\n"},
        {"lines ending in LF", "A\nB\n" + std::string(40000, 'x'), {}, report("Illegal function call", "0002:0000"),
         "keldo: KELDO.DAT: a word of more than 32 766 bytes: its lines end in LF alone, which join into one word; "
         "--lf reads each such line as a word\n"},
        {"one long word", std::string(40000, 'x') + "\r\n", {}, report("Illegal function call", "0002:0000"),
         "keldo: KELDO.DAT: a word of more than 32 766 bytes\n"},
        {"too many words", tooMany, {}, report("Subscript out of range", "0002:0000"),
         "keldo: KELDO.DAT: 16384 words, more than the 16383 a list may hold; keldo --list KELDO.DAT reads lists of "
         "up to 16 777 215 words\n"},
        {"blanks at the end", "A\r\n   ", {}, report("Input past end of file", "0002:0000"),
         "keldo: KELDO.DAT: the file ends in blanks where a word should begin; delete the blanks after its last word\n"},
        {"one usable word", "Solo\r\nNo@\r\n", {}, report("No alias can be formed from KELDO.DAT", "0002:0000"),
         "keldo: KELDO.DAT: no alias can be formed: the list has fewer than two words that do not end in '@' (1 of 2)\n"},
        {"one word of lines ending in LF", "Amber\nIron\nNight\n", {}, report("No alias can be formed from KELDO.DAT", "0002:0000"),
         "keldo: KELDO.DAT: no alias can be formed: the list has fewer than two words that do not end in '@' (1 of 1); its "
         "lines end in LF alone, which join into one word: --lf reads each such line as a word\n"},
        {"leads only", "A*\r\nB*\r\nC@\r\n", {}, report("No alias can be formed from KELDO.DAT", "0002:0000"),
         "keldo: KELDO.DAT: no alias can be formed: the list has only words ending in '*', which all stand first: it "
         "needs a plain word or one ending in '.'\n"},
        {"tails only", "A.\r\nB.\r\n", {}, report("No alias can be formed from KELDO.DAT", "0002:0000"),
         "keldo: KELDO.DAT: no alias can be formed: the list has only words ending in '.', which all stand last: it "
         "needs a plain word or one ending in '*'\n"},
        {"never drawn together", neverTogether, {}, report("No alias can be formed from KELDO.DAT", "0006:0000"),
         "keldo: KELDO.DAT: no alias can be formed: the generator never draws two of the usable words together\n"},
        {"the list as output", tenWordList, {"keldo.dat"}, report("File already open", "0003:0000"),
         "keldo: keldo.dat: is the word list being read; name another file for the aliases\n"},
        {"the --list file as output", "", {"-l", "mine.dat", "./MINE.DAT"}, report("File already open", "0003:0000"),
         "keldo: ./MINE.DAT: is the word list being read; name another file for the aliases\n"},
        {"a missing folder", tenWordList, {"picks/out.txt"}, report("Path not found", "0003:0000"),
         "keldo: picks/out.txt: no such folder 'picks'; make it first: mkdir -p picks\n"},
        {"a refused character", tenWordList, {"a+b"}, report("Bad file name", "0003:0000"),
         "keldo: a+b: a file name may not hold '+'; choose another name\n"},
        {"a drive", tenWordList, {"c:out"}, report("Device unavailable", "0003:0000"),
         "keldo: 'c:out': there are no drive letters here; name a folder instead\n"},
        {"the keyboard", tenWordList, {"kybd:"}, report("Bad file mode", "0003:0000"),
         "keldo: 'kybd:': the keyboard gives input only; name a file, or scrn: for the screen\n"},
        {"a printer", tenWordList, {"lpt1:"}, report("Device unavailable", "0003:0000"),
         "keldo: 'lpt1:': there is no such device here; name a file instead\n"},
        {"a missing folder of a name with blanks", tenWordList, {"my", "picks\\out.txt"}, report("Path not found", "0003:0000"),
         "keldo: 'my picks\\out.txt': no such folder 'my picks'; make it first: mkdir -p 'my picks'\n"},
        {"a list that holds escape sequences in its name", "", {"--list", "evil\x1b]0;pwned\a\x1b[2J.txt"},
         report("File not found", "0002:0000"),
         "keldo: 'evil'$'\\033'']0;pwned'$'\\a\\033''[2J.txt': No such file or directory\n"},
        // Through a link in the folder: a look-up gone wrong makes its file there, not in /dev.
        {"a full device", tenWordList, {"full"}, report("Device I/O error", "0003:0000"),
         "keldo: full: No space left on device; the aliases not yet written are lost\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchDir dir;
        // An empty text here means that no list is written, so this table cannot stand for a
        // KELDO.DAT of no bytes.
        if (!c.list.empty()) dir.write("KELDO.DAT", c.list);
        // Only the row that also names ./MINE.DAT as its output needs this file; the size is
        // tested first because some rows have fewer than two arguments. The names differ in case
        // on purpose: the program must see that both mean one file.
        if (c.arguments.size() > 1 && c.arguments[1] == "mine.dat") dir.write("mine.dat", tenWordList);
        if (c.arguments == std::vector<std::string>{"full"}) std::filesystem::create_symlink("/dev/full", dir / "full");
        const test::ProgramResult result = test::runKeldo(dir.path(), c.arguments);
        EXPECT_EQ(result.exitCode, 1);
        // Before the title nothing else is written; a page's failure follows the screens'
        // plain text.
        if (c.report.ends_with("0006:0000\r\n")) {
            // The run got as far as its first page before it failed, so the screens' text comes
            // first and only the end is compared, from the last words before the report.
            EXPECT_TRUE(result.output.ends_with("selections.\r\n" + c.report)) << result.output;
        } else {
            EXPECT_EQ(result.output, c.report);
        }
        std::string errors = c.errors;
        // The folder is known only once it has been made, so the table holds a placeholder,
        // replaced here. canonical is used because the program gives the path with its links
        // resolved, and a scratch folder may be reached through one.
        if (const std::size_t at = errors.find("FOLDER"); at != std::string::npos) {
            errors.replace(at, 6, std::filesystem::canonical(dir.path()).string());
        }
        EXPECT_EQ(result.errors, errors);
    }
}

// The output file's refusals that the table above leaves out, each with the name as the user
// gave it and the reason.
TEST(CommandLine, EachOutputFileRefusalNamesTheFileAndTheReason) {
    // These rows share one folder layout, made anew for each: the list, a read-only RO.TXT and a
    // folder SUB.
    struct Case {
        const char* name;
        std::string argument;
        std::string report;
        std::string errors;
    };
    // 300 characters, above the 255 bytes that Linux file systems commonly allow for one part of a
    // path.
    const std::string longPart(300, 'x');
    // Each error begins with the name as typed, while the chmod advice gives the name on disk, in
    // capitals: ro.txt is refused and RO.TXT is the file to change. Advice with the typed name
    // would point to a file that does not exist.
    const Case cases[] = {
        {"a read-only file", "ro.txt", report("Path/File access error", "0003:0000"), "keldo: ro.txt: the file is read-only; make it writable (chmod u+w RO.TXT) or choose another name\n"},
        {"a read-only file by another way", "sub/../ro.txt", report("Path/File access error", "0003:0000"),
         "keldo: sub/../ro.txt: the file is read-only; make it writable (chmod u+w SUB/../RO.TXT) or choose "
         "another name\n"},
        {"a folder", "sub", report("Path/File access error", "0003:0000"), "keldo: sub: is a folder; name a file in it, such as sub/NAMES.TXT\n"},
        {"a file as a folder", "KELDO.DAT/out.txt", report("Path not found", "0003:0000"),
         "keldo: KELDO.DAT/out.txt: 'KELDO.DAT' is not a folder; choose another name\n"},
        {"a control character", "a\tb", report("Bad file name", "0003:0000"),
         "keldo: 'a'$'\\t''b': a file name may not hold control characters; choose another name\n"},
        {"a part too long", longPart, report("Bad file name", "0003:0000"),
         "keldo: " + longPart + ": a part of the name is too long; choose a shorter one\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchDir dir;
        dir.write("KELDO.DAT", tenWordList);
        dir.write("RO.TXT", "old");
        // Takes away the write permission after the content is there; the other way round, the
        // write that sets up the file could itself be refused.
        std::filesystem::permissions(dir / "RO.TXT", std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
        std::filesystem::create_directory(dir / "SUB");
        const test::ProgramResult result = test::runKeldo(dir.path(), {c.argument});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.output, c.report);
        EXPECT_EQ(result.errors, c.errors);
        // A refusal must come before the file is emptied, so the old content has to be there
        // still.
        EXPECT_EQ(dir.read("RO.TXT"), "old");
    }
}

// The refusals of a file system: full, out of files, read-only. Each run gets a small file system
// of its own, mounted in a mount namespace of its own (as root; skipped where that is refused).
TEST(CommandLine, EachFileSystemRefusalSaysWhatHappened) {
    struct Case {
        const char* name;
        // Each option brings about one refusal: size=4k leaves room for a single block of 4096
        // bytes, and nr_inodes=1 leaves only the inode that the mounted folder itself takes, so no
        // file can be made in it.
        std::string options;  // of the tmpfs
        bool readOnly;
        std::string report;   // the report's text and location up to its page count
        std::string errors;
    };
    const Case cases[] = {
        {"full", "size=4k", false, "Disk full in module KELDO    at address 0007:",
         "keldo: small/out.txt: No space left on device; the aliases not yet written are lost: free some space before the next "
         "run\n"},
        {"no file left", "nr_inodes=1", false, "Too many files in module KELDO    at address 0003:",
         "keldo: small/out.txt: No space left on device; free some space, or name a file on another file system\n"},
        {"read-only", "size=64k", true, "Permission denied in module KELDO    at address 0003:",
         "keldo: small/out.txt: Read-only file system; name a file on a file system that can be written\n"},
    };
    std::string keys;
    // The 200 keys before Esc must make the run write more than 4096 bytes, or the full file
    // system of the first row would never be reached. The other two rows fail before any key
    // matters, when the file is opened.
    for (int i = 0; i < 100; ++i) keys += "zq";
    keys += "\x1b";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchDir dir;
        dir.write("KELDO.DAT", tenWordList);
        // The keys come from a file because the program is started by the script, not by the
        // helper that feeds its standard input.
        dir.write("keys", keys);
        std::filesystem::create_directory(dir / "SMALL");
        // Code 99 marks a mount that was refused, which the test takes as a reason to skip, not to
        // fail. The read-only row mounts first and then remounts. Output, errors and status go to
        // the scratch folder and not into SMALL: the small file system is gone once the script's
        // namespace ends.
        dir.write("run.sh", "mount -t tmpfs -o " + c.options + " tmpfs SMALL || exit 99\n" +
                                (c.readOnly ? "mount -o remount,ro SMALL || exit 99\n" : "") + "'" +
                                test::keldoProgram().string() +
                                "' small/out.txt < keys > output 2> errors\necho $? > status\n");
        // unshare gives the script mounts of its own, and private propagation keeps them from
        // showing outside it. They vanish when the script ends, so nothing has to be unmounted
        // before the scratch folder is removed.
        const int status = std::system(
            ("cd '" + dir.path().string() + "' && unshare --mount --propagation private sh run.sh 2> /dev/null").c_str());
        if (status != 0 || dir.read("status").empty()) GTEST_SKIP() << "no file system of its own can be mounted here";
        EXPECT_EQ(dir.read("status"), "1\n");
        // The report is the last line: the location's page count, then the line end.
        const std::string output = dir.read("output");
        // Searches from the end, since the screens' text stands before the report when the run has
        // got as far as showing pages.
        const std::size_t at = output.rfind("\r\n" + c.report);
        ASSERT_NE(at, std::string::npos) << output;
        // From the place found to the end there must be the 2 bytes of the first CR LF, the known
        // text up to the colon, 4 characters of page count and the closing CR LF of 2. The count's
        // value is left open, but nothing may follow the report.
        EXPECT_EQ(output.size() - at, 2 + c.report.size() + 4 + 2) << output.substr(at);
        EXPECT_EQ(dir.read("errors"), c.errors);
    }
}

// The modes without a screen, each writing to standard output, and the lines each says on standard
// error whatever becomes of its output: --stats on a list with a word twice warns of it.
struct ModeWithoutAScreen {
    // Put into a shell command unquoted by one of the two tests that use this, so an argument here
    // must hold no blank and no character special to the shell.
    std::vector<std::string> arguments;
    std::string lines;
};
// Shared by the test of failing writes and the test of a closed pipe, so a mode added here is
// checked for both.
const ModeWithoutAScreen modesWithoutAScreen[] = {
    {{"--help"}, ""},
    {{"--version"}, ""},
    {{"-n", "100000"}, ""},
    {{"--stats"}, ""},
    {{"--stats", "--list", "twice.txt"},
     "keldo: twice.txt: 1 word stands in the list more than once ('Iron'), and comes up more often than the others: "
     "keep each once\n"},
};

// Each directory of those modes: the ten-word list, and it again with a word twice.
void writeModesLists(const test::ScratchDir& dir) {
    dir.write("KELDO.DAT", tenWordList);
    // Iron is already among the ten words, so the added line makes it the one word that stands
    // twice, which the warning of the last mode names.
    dir.write("twice.txt", tenWordList + "Iron\r\n");
}

// Standard output that takes nothing is an error of its own, not a quiet end, in one wording for
// every mode, as GNU tools give it; the mode's other lines come all the same.
TEST(CommandLine, AWriteThatFailsSaysWhyInOneWordingForEveryMode) {
    for (const auto& [arguments, lines] : modesWithoutAScreen) {
        SCOPED_TRACE(shown(arguments));
        test::ScratchDir dir;
        writeModesLists(dir);
        std::string command = quotedName(test::keldoProgram().string());
        for (const std::string& argument : arguments) command += " " + argument;
        // /dev/full refuses a write with "No space left on device". The echo comes last, so the
        // script itself ends with 0 and the program's own status is kept in the file.
        dir.write("run.sh", command + " > /dev/full 2> errors; echo $? > status\n");
        ASSERT_EQ(std::system(("cd '" + dir.path().string() + "' && sh run.sh").c_str()), 0);
        EXPECT_EQ(dir.read("status"), "1\n");
        // The order is part of the check: the mode's own lines first, then the failed write. A
        // warning may not be lost because standard output is.
        EXPECT_EQ(dir.read("errors"), lines + "keldo: write error: No space left on device\n");
    }
}

// A reader that has gone (keldo --help | true, keldo -n 100000 | head -1) is the end the reader
// chose: a quiet end, exit status 0, whichever mode wrote. The program starts with SIGPIPE at its
// default, as a shell starts it, and its standard output is a pipe whose reading end is closed.
TEST(CommandLine, AReaderThatHasGoneEndsEveryModeQuietly) {
    for (const auto& [arguments, lines] : modesWithoutAScreen) {
        SCOPED_TRACE(shown(arguments));
        test::ScratchDir dir;
        writeModesLists(dir);
        const std::string program = test::keldoProgram().string();
        // execv wants pointers to writable text, so the arguments are copied. The vector must not
        // grow once the pointers have been taken below, as moving its strings would leave them
        // dangling.
        std::vector<std::string> copies{program};
        copies.insert(copies.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& copy : copies) argv.push_back(copy.data());
        // execv finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        // Made before the fork, like the argument list, so that the child has little to do but
        // system calls until the program takes its place.
        const std::string errors = (dir / "errors").string();
        test::ChildProcess child = test::ChildProcess::fork();
        if (child.inChild()) {
            // The pipe is made in the child and its reading end closed before the program starts,
            // so there is no reader from the first write on. With a real reader such as head, the
            // moment at which it goes would vary from run to run. SIGPIPE is reset because an
            // ignored signal stays ignored across exec and would hide how the program copes with
            // the default.
            int out[2];
            const int errorFile = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int input = ::open("/dev/null", O_RDONLY);
            // The codes 120 for a failed preparation and 127 for a failed start lie outside those
            // that the program gives in these tests, 0, 1 and 2, so a failure shows where it
            // arose.
            if (::pipe(out) != 0 || errorFile < 0 || input < 0 || ::chdir(dir.path().c_str()) != 0) ::_exit(120);
            ::close(out[0]);
            ::dup2(input, STDIN_FILENO);
            ::dup2(out[1], STDOUT_FILENO);
            ::dup2(errorFile, STDERR_FILENO);
            ::signal(SIGPIPE, SIG_DFL);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        const std::optional<int> status = child.waitForExit(30000);
        ASSERT_TRUE(status.has_value()) << "still running";
        // At its default SIGPIPE kills a process that writes to a closed pipe. An ordinary exit
        // with 0 therefore shows that the program deals with it itself.
        EXPECT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
        EXPECT_EQ(WEXITSTATUS(*status), 0);
        // The warning for the list with a word twice must come even though nobody reads the
        // figures; the other modes stay silent.
        EXPECT_EQ(dir.read("errors"), lines);
    }
}

TEST(CommandLine, ErrorsOfCountAndStatsGoToStandardErrorAlone) {
    // Left without a list. One folder serves both runs, as neither mode makes a file.
    test::ScratchDir dir;
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"-n", "3"}, std::vector<std::string>{"--stats"}}) {
        SCOPED_TRACE(shown(arguments));
        const test::ProgramResult result = test::runKeldo(dir.path(), arguments);
        EXPECT_EQ(result.exitCode, 1);
        // A run of the screens puts its report on standard output in this case. These modes must
        // not, since their output is meant to be read by another program.
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(result.errors, "keldo: KELDO.DAT: no word list in " + std::filesystem::canonical(dir.path()).string() +
                                     "; copy the sample list " + test::builtSampleList() + " here, or run keldo --list " +
                                     test::builtSampleList() + "\n");
    }
}

// A name on standard error is quoted as the shell would read it back, so that the bytes of a name
// (an escape sequence that retitles the window and clears the screen) never reach the terminal.
TEST(CommandLine, NamesOnStandardErrorAreQuotedAsTheShellReadsThem) {
    struct Case {
        std::vector<std::string> arguments;
        // Sets the locale where the quoting depends on it; an empty list leaves the environment as
        // the helper gives it.
        std::vector<std::string> environment;
        std::string errors;
    };
    // What is printed as it stands depends on the locale. The bytes C3h A9h are one letter in
    // UTF-8 and stay, but under LC_ALL=C they become the octal \303\251. A lone DFh is not valid
    // UTF-8, so it becomes \337 even in a UTF-8 locale. A blank calls for single quotes, and a
    // single quote in the name for double ones.
    const Case cases[] = {
        {{"-n", "2", "--list", "evil\x1b]0;pwned\a\x1b[2J.txt"}, {},
         "keldo: 'evil'$'\\033'']0;pwned'$'\\a\\033''[2J.txt': No such file or directory\n"},
        {{"--stats", "--list", "my words.txt"}, {}, "keldo: 'my words.txt': No such file or directory\n"},
        {{"-n", "1", "-l", "it's.dat"}, {}, "keldo: \"it's.dat\": No such file or directory\n"},
        {{"-n", "1", "-l", "caf\xC3\xA9.dat"}, {"LC_ALL=C.UTF-8"}, "keldo: caf\xC3\xA9.dat: No such file or directory\n"},
        {{"-n", "1", "-l", "caf\xC3\xA9.dat"}, {"LC_ALL=C"},
         "keldo: 'caf'$'\\303\\251''.dat': No such file or directory\n"},
        {{"-n", "1", "-l", "Stra\xDF" "e.dat"}, {"LC_ALL=C.UTF-8"}, "keldo: 'Stra'$'\\337''e.dat': No such file or directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(shown(c.arguments));
        test::ScratchDir dir;
        // A good KELDO.DAT is there, so the error can only be about the list named on the command
        // line; a program that fell back on the default list would succeed and fail this test.
        dir.write("KELDO.DAT", tenWordList);
        const test::ProgramResult result = test::runKeldo(dir.path(), c.arguments, "", c.environment);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(result.errors, c.errors);
    }
}

TEST(CommandLine, StatsOfListsWorkedOutByHand) {
    struct Case {
        const char* name;
        std::string list;
        std::vector<std::string> arguments;
        // The output up to the fingerprint line, compared in full; what comes after it is checked
        // only for lists that give one alias or none.
        std::string figures;
        std::string errors;
    };
    // The same sum gives the other figures. Three plain words make 3 * 3 - 3 = 6 pairs. The same
    // three lines read without --lf are one plain word, 1 * 1 - 1 = 0 pairs, and with no alias to
    // show there are no first pages either.
    const Case cases[] = {
        // (4 plain + 2 lead) firsts times (4 plain + 3 tail) lasts, less the 4 plain words paired
        // with themselves; the 52 862 pages are those of the different seeds a day gives.
        {"every class", tenWordList, {},
         "words: 10\nencoding: CP437\nplain words: 4\nlead words: 2\ntail words: 3\nexcluded words: 1\npairs allowed: 38\n"
         "pairs reachable: 38\nfirst pages a day: 52862\n", ""},
        // One lead and one tail word: one alias, one page all day.
        {"plain words missing", "Lead*\r\nTail.\r\nGone@\r\n", {},
         "words: 3\nencoding: CP437\nplain words: 0\nlead words: 1\ntail words: 1\nexcluded words: 1\npairs allowed: 1\n"
         "pairs reachable: 1\nfirst pages a day: 1\n", ""},
        {"no usable pair", "A*\r\nB*\r\nC@\r\n", {},
         "words: 3\nencoding: CP437\nplain words: 0\nlead words: 2\ntail words: 0\nexcluded words: 1\npairs allowed: 0\n"
         "pairs reachable: 0\nfirst pages a day: 0\n",
         "keldo: KELDO.DAT: no alias can be formed: the list has only words ending in '*', which all stand first: it "
         "needs a plain word or one ending in '.'\n"},
        {"LF line ends", "a\nb\nc\n", {"--lf"},
         "words: 3\nencoding: CP437\nplain words: 3\nlead words: 0\ntail words: 0\nexcluded words: 0\npairs allowed: 6\n"
         "pairs reachable: 6\nfirst pages a day: 52862\n", ""},
        {"LF line ends joined", "a\nb\nc\n", {},
         "words: 1\nencoding: CP437\nplain words: 1\nlead words: 0\ntail words: 0\nexcluded words: 0\npairs allowed: 0\n"
         "pairs reachable: 0\nfirst pages a day: 0\n",
         "keldo: KELDO.DAT: its lines end in LF alone, which join into one word: --lf reads each such line as a word\n"
         "keldo: KELDO.DAT: no alias can be formed: the list has fewer than two words that do not end in '@' (1 of 1)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchDir dir;
        dir.write("KELDO.DAT", c.list);
        std::vector<std::string> arguments = c.arguments;
        arguments.push_back("--stats");
        const test::ProgramResult result = test::runKeldo(dir.path(), arguments);
        // A list that gives no alias is still a successful run of --stats: the figures are the
        // answer, and the reason goes to standard error.
        EXPECT_EQ(result.exitCode, 0);
        // The figures of the aliases follow the fingerprint (tests/program/naming_test.cpp counts
        // them): here those that one alias or none gives.
        const std::size_t fingerprint = result.output.find("fingerprint: ");
        // Were the fingerprint line absent, find would give npos and the whole output would be
        // compared, so the test would fail instead of passing unnoticed.
        EXPECT_EQ(result.output.substr(0, fingerprint), c.figures);
        // The string_view makes this a comparison of the text; two plain char pointers would be
        // compared by address.
        if (c.name == std::string_view("plain words missing")) {
            // With a single alias the outcome is certain, so the entropy is log2(1) = 0 bits and
            // one alias is enough for the next to repeat it.
            EXPECT_TRUE(result.output.ends_with("entropy per alias: 0.00 bits\naliases before a repeat is 1% likely: 1\n"
                                                "aliases before a repeat is 50% likely: 1\n"));
        } else if (c.figures.ends_with("first pages a day: 0\n")) {
            // The colon and blank in the text tested above keep a larger count that happens to end
            // in 0 from matching. With no alias at all, the two repeat figures are 0 instead of 1.
            EXPECT_TRUE(result.output.ends_with("entropy per alias: 0.00 bits\naliases before a repeat is 1% likely: 0\n"
                                                "aliases before a repeat is 50% likely: 0\n"));
        }
        EXPECT_EQ(result.errors, c.errors);
        EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{"KELDO.DAT"});
    }
}

// What makes a list give poor aliases, one line each on standard error beside the figures, which
// stay as they are; the exit status stays 0.
TEST(CommandLine, StatsWarnOfWhatMakesAListGivePoorAliases) {
    struct Case {
        const char* name;
        std::string list;  // lines end in CR LF unless the list says otherwise
        std::vector<std::string> arguments;
        // Shows how the list was split, which the warnings depend on: "a\nb\r\nc\nd\r\n" is 2
        // words as it stands and 4 with --lf.
        std::string words;  // the first figure
        std::string errors;  // each line after "keldo: KELDO.DAT: "
    };
    // Words 1 and 2 usable, the rest excluded: the generator never draws 1 and 2 together.
    std::string neverTogether = "Amber\r\nIron\r\n";
    // Fills the list up to 16383 words, its limit, counting the two that are already there.
    for (int i = 2; i < 16383; ++i) neverTogether += "Rusty@\r\n";
    // At most three words are shown by name and the rest as a number: of the four words with
    // blanks, the fourth appears as "and 1 more". It is "Night *", whose blank stands before the
    // mark, so the mark is left aside when the ends are looked at. Excluded words are not counted
    // as repeated, as the list with Gone@ twice shows. The last row has five words and four
    // faults, and fixes the order in which the warnings come.
    const Case cases[] = {
        {"nothing to say", tenWordList, {}, "10", ""},
        {"lines of LF alone, with pairs", "a\nb\r\nc\nd\r\n", {}, "2",
         "its lines end in LF alone, which join into one word: --lf reads each such line as a word\n"},
        {"lines of LF alone, read with --lf", "a\nb\r\nc\nd\r\n", {"--lf"}, "4", ""},
        {"a line feed kept by quotes", "\"two\nrows\"\r\nIron\r\nWolf\r\n", {"--lf"}, "3",
         "1 word holds a line feed, which breaks the row it is shown on ('two'$'\\n''rows'): take it out of the quotes\n"},
        {"a blank line", "Amber\r\n\r\nIron\r\n", {}, "3",
         "1 word is empty (a blank line, or nothing between two commas), which leaves an alias with one word: delete it\n"},
        {"commas with nothing between", "Amber,,Iron,,Wolf\r\n", {}, "5",
         "2 words are empty (a blank line, or nothing between two commas), which leaves an alias with one word: delete "
         "them\n"},
        {"an empty lead word is empty", "*\r\nIron\r\nWolf\r\n", {}, "3",
         "1 word is empty (a blank line, or nothing between two commas), which leaves an alias with one word: delete it\n"},
        {"blanks kept", "\" Amber\"\r\n\"Iron \"\r\nWolf\t\r\nNight *\r\nOk\r\n", {}, "5",
         "4 words begin or end in blanks (' Amber', 'Iron ', 'Wolf'$'\\t' and 1 more), which the aliases show: delete "
         "the blanks, or the quotes that keep them\n"},
        {"inner blanks are words of their own", "Red Fox\r\nIron\r\n", {}, "2", ""},
        {"words twice", "Iron\r\nAmber\r\nWolf.\r\nIron\r\nWolf.\r\nIron\r\nWolf\r\n", {}, "7",
         "2 words stand in the list more than once ('Iron', 'Wolf.'), and come up more often than the others: keep "
         "each once\n"},
        // Three are all shown, with no "and 0 more" after them.
        {"three words twice", "Amber\r\nIron\r\nWolf\r\nAmber\r\nIron\r\nWolf\r\n", {}, "6",
         "3 words stand in the list more than once ('Amber', 'Iron', 'Wolf'), and come up more often than the "
         "others: keep each once\n"},
        // In the order of the list, not of the alphabet.
        {"words twice, the later one in the alphabet first", "Wolf,Iron,Wolf,Iron\r\n", {}, "4",
         "2 words stand in the list more than once ('Wolf', 'Iron'), and come up more often than the others: keep "
         "each once\n"},
        {"one word twice, excluded words aside", "Iron\r\nGone@\r\nIron\r\nGone@\r\nWolf\r\n", {}, "5",
         "1 word stands in the list more than once ('Iron'), and comes up more often than the others: keep each once\n"},
        {"only leads", "A*\r\nB*\r\n", {}, "2",
         "no alias can be formed: the list has only words ending in '*', which all stand first: it needs a plain word "
         "or one ending in '.'\n"},
        {"only tails", "A.\r\nB.\r\nC@\r\n", {}, "3",
         "no alias can be formed: the list has only words ending in '.', which all stand last: it needs a plain word "
         "or one ending in '*'\n"},
        {"one usable word", "Solo\r\nNo@\r\n", {}, "2",
         "no alias can be formed: the list has fewer than two words that do not end in '@' (1 of 2)\n"},
        {"two usable words the generator never draws together", neverTogether, {}, "16383",
         "no alias can be formed: the generator never draws two of the usable words together; add words to the list\n"},
        {"everything at once", "a\nb\r\n\r\n\" x\"\r\nx*\r\nx*\r\n", {}, "5",
         "its lines end in LF alone, which join into one word: --lf reads each such line as a word\n"
         "1 word is empty (a blank line, or nothing between two commas), which leaves an alias with one word: delete it\n"
         "1 word begins or ends in blanks (' x'), which the aliases show: delete the blanks, or the quotes that keep "
         "them\n"
         "1 word stands in the list more than once ('x*'), and comes up more often than the others: keep each once\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchDir dir;
        dir.write("KELDO.DAT", c.list);
        std::vector<std::string> arguments = c.arguments;
        arguments.push_back("--stats");
        const test::ProgramResult result = test::runKeldo(dir.path(), arguments);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_TRUE(result.output.starts_with("words: " + c.words + "\nencoding: ")) << result.output;
        std::string errors;
        // Puts the program's prefix before each line of the row's text. Each line in the table has
        // to end in a line feed: without one, find gives npos, adding 1 makes end 0, and the loop
        // starts again from the front for ever.
        for (std::size_t at = 0; at < c.errors.size();) {
            const std::size_t end = c.errors.find('\n', at) + 1;
            errors += "keldo: KELDO.DAT: " + c.errors.substr(at, end - at);
            at = end;
        }
        EXPECT_EQ(result.errors, errors);
        EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{"KELDO.DAT"});
    }
}

TEST(CommandLine, AppendKeepsWhatTheFileHolds) {
    // The title line is 55 bytes long, or 57 with its CR LF, which are the two lengths that the
    // row with the header cut short uses.
    const std::string header = "Output from KELDO v2.0, by Jorv Quembrix & Tobb Dallvek\r\n" + std::string(79, '\xC4') + " \r\n";
    const std::string firstAlias = "Captain Amber\r\n";  // slot A of the page at 12:34:56
    struct Case {
        const char* name;
        // The empty text is a file of no bytes, which differs from no file at all, though both are
        // expected to end with a new header and the alias.
        std::optional<std::string> before;  // empty: no file
        std::vector<std::string> options;
        std::string after;
    };
    const std::string old = header + "Old Pick\r\n" + std::string(600, 'o') + "\r\n";
    // Before adding, the program completes a last line that lacks its CR LF, so that the new alias
    // does not run on from it. A file that has content gets no second header: the one that holds
    // only the title line keeps just that, and the rule is not added. The file of another program
    // is added to with --force.
    const Case cases[] = {
        {"an existing file", old, {"-a"}, old + firstAlias},
        {"another program's file without a line end at its end", std::string("no line end"), {"--force", "--append"},
         "no line end\r\n" + firstAlias},
        {"a KELDO file without a line end at its end", old.substr(0, old.size() - 2), {"-a"}, old + firstAlias},
        {"the header alone without its line end", header.substr(0, 55), {"-a"}, header.substr(0, 57) + firstAlias},
        {"an empty file", std::string(), {"-a"}, header + firstAlias},
        {"a missing file", std::nullopt, {"-a"}, header + firstAlias},
        {"an existing file, replaced without --append", old, {}, header + firstAlias},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchDir dir;
        dir.write("KELDO.DAT", tenWordList);
        // Written in capitals because picks.txt on the command line becomes PICKS.TXT; under
        // another name the run would make a new file and the old bytes would go untested.
        if (c.before) dir.write("PICKS.TXT", *c.before);
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"--at", "12:34:56", "picks.txt"});
        // The key a picks the alias in slot A and Esc ends the run, so exactly one line is added.
        // The fixed time in the arguments is what makes that line known beforehand.
        const test::ProgramResult result = test::runKeldo(dir.path(), arguments, "a\x1b");
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.errors, "");
        EXPECT_EQ(dir.read("PICKS.TXT"), c.after);
    }
}

}  // namespace
}  // namespace keldo
