// The option parser as a function: what each command line asks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "run/options.h"
#include "support/scratch_dir.h"

namespace keldo {
namespace {

// Checks parseOptions, usageText, versionText and parseTimeOfDay by calling them directly. parse
// returns a variant, so a test either asserts first which alternative is held or calls std::get
// outright, which throws and so fails the test when the other one is there. Tables of cases drive
// much of it: each row is parsed afresh, and shown puts its arguments into the failure message.
// The contact test also reads the man page's source and the built man page from disk, so both must
// exist when it runs.
std::variant<Options, UsageError> parse(const std::vector<std::string_view>& arguments, bool posixlyCorrect = false) {
    return parseOptions(arguments, posixlyCorrect);
}

// Brackets mark where each argument begins and ends, so that in a failure message an empty
// argument, or "5 " with its blank, can be told from its neighbours.
std::string shown(const std::vector<std::string_view>& arguments) {
    std::string text;
    for (const std::string_view argument : arguments) text += "[" + std::string(argument) + "]";
    return text;
}

// Options stand anywhere before "--", as GNU programs take them; with POSIXLY_CORRECT they end at
// the first argument that is not one. The other arguments, in order, are the command tail.
TEST(Options, TheTailIsEveryArgumentThatIsNotAnOptionJoinedByBlanks) {
    struct Case {
        std::vector<std::string_view> arguments;
        bool posixlyCorrect;
        std::string tail;
        bool hasTail;
        bool append;
        std::string listFile;
    };
    // The blank goes between arguments even when one is empty, so "" and "out" give " out". Only
    // the first "--" that stands as an argument of its own is dropped: "-a -- -- x" leaves "-- x",
    // and in "out --list -- x" the "--" is the list file's name, so the tail is "out x". With
    // POSIXLY_CORRECT, "-a party.txt -l w.txt" still sets append, but "-l" comes after the first
    // word and joins the tail, leaving the list file empty.
    const Case cases[] = {
        {{}, false, "", false, false, ""},
        {{"out", "txt"}, false, "out txt", true, false, ""},
        {{"", "out"}, false, " out", true, false, ""},
        {{"--", "-odd.txt"}, false, "-odd.txt", true, false, ""},
        {{"--"}, false, "", false, false, ""},
        {{"-a", "my", "picks.txt"}, false, "my picks.txt", true, true, ""},
        {{"-"}, false, "-", true, false, ""},
        {{"-a", "--", "--", "x"}, false, "-- x", true, true, ""},
        {{"  spaced  "}, false, "  spaced  ", true, false, ""},
        {{"party.txt", "-a"}, false, "party.txt", true, true, ""},
        {{"my", "-a", "picks.txt"}, false, "my picks.txt", true, true, ""},
        {{"out", "-l", "w.txt", "-"}, false, "out -", true, false, "w.txt"},
        {{"out", "--", "-a", "-l", "w.txt"}, false, "out -a -l w.txt", true, false, ""},
        {{"out", "--list", "--", "x"}, false, "out x", true, false, "--"},
        {{"x", "--app", "y", "--lis=w", "z"}, false, "x y z", true, true, "w"},
        {{"party.txt", "-a"}, true, "party.txt -a", true, false, ""},
        {{"-a", "party.txt", "-l", "w.txt"}, true, "party.txt -l w.txt", true, true, ""},
        {{"-l", "w.txt", "--", "-a"}, true, "-a", true, false, "w.txt"},
        {{"out.txt", "--help"}, true, "out.txt --help", true, false, ""},
        {{"-", "-a"}, true, "- -a", true, false, ""},
    };
    for (const Case& c : cases) {
        // The setting is part of the trace because "party.txt -a" stands in the table twice, with
        // a different tail and append for each setting.
        SCOPED_TRACE(shown(c.arguments) + (c.posixlyCorrect ? " POSIXLY_CORRECT" : ""));
        const auto parsed = parse(c.arguments, c.posixlyCorrect);
        // The message after << is evaluated only when the assertion fails, which is when a
        // UsageError is held, so its std::get does not throw. The assertion also has to come
        // before the std::get<Options> below, and a failure leaves the whole test, not just the
        // row.
        ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << std::get<UsageError>(parsed).message;
        const Options& options = std::get<Options>(parsed);
        EXPECT_EQ(options.commandTail, c.tail);
        EXPECT_EQ(options.hasTail, c.hasTail);
        // No option in these rows selects another mode, so screen is what a command line gets by
        // default, with or without a tail.
        EXPECT_EQ(options.mode, Mode::screen);
        EXPECT_EQ(options.append, c.append);
        EXPECT_EQ(options.listFile, c.listFile);
    }
}

TEST(Options, AnOptionAfterTheNameActsAsItWouldBeforeIt) {
    EXPECT_EQ(std::get<Options>(parse({"out.txt", "--help"})).mode, Mode::help);
    EXPECT_EQ(std::get<Options>(parse({"out.txt", "-V"})).mode, Mode::version);
    EXPECT_EQ(std::get<UsageError>(parse({"out.txt", "-x"})).message, "invalid option -- 'x'");
    // The name is read before "-n", yet the refusal is the same as with the name last, since it
    // depends on the two being together and not on their order.
    EXPECT_EQ(std::get<UsageError>(parse({"out.txt", "-n", "5"})).message,
              "an output file name cannot be given with --count, which writes to standard output: send that to a file "
              "with > FILE");
    EXPECT_EQ(std::get<UsageError>(parse({"out.txt", "--stats"})).message,
              "an output file name cannot be given with --stats, which writes to standard output: send that to a file "
              "with > FILE");
}

TEST(Options, ValuesInEveryFormGetoptTakes) {
    struct Case {
        std::vector<std::string_view> arguments;
        // Rows without "-n" expect 0 here, which is the value left when no count is given.
        std::uint64_t count;
        std::string listFile;
        bool append;
        bool lf;
    };
    // A value may be joined to its letter, joined by "=", or be the next argument. "-aldata" is
    // "-a" followed by "-l" with "data", and "--li=a=b" is split at the first "=" only, giving
    // "a=b". Leading zeros are plain decimal, so "007" is 7, and 18446744073709551615 is the
    // largest value a 64-bit unsigned count holds. A repeated "-n" replaces the earlier one: 1 and
    // then 2 gives 2.
    const Case cases[] = {
        {{"-n", "5"}, 5, "", false, false},
        {{"-n5"}, 5, "", false, false},
        {{"--count=5"}, 5, "", false, false},
        {{"--count", "5"}, 5, "", false, false},
        {{"--cou=5"}, 5, "", false, false},
        {{"-n", "007"}, 7, "", false, false},
        {{"-n", "18446744073709551615"}, 18446744073709551615u, "", false, false},
        {{"-n", "1", "-n", "2"}, 2, "", false, false},
        {{"-n1", "-lwords.txt", "--lf"}, 1, "words.txt", false, true},
        {{"-n1", "--list", "-odd"}, 1, "-odd", false, false},
        {{"-n1", "--li=a=b"}, 1, "a=b", false, false},
        {{"-aldata"}, 0, "data", true, false},
        {{"--app", "--lf"}, 0, "", true, true},
    };
    for (const Case& c : cases) {
        const auto parsed = parse(c.arguments);
        ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << shown(c.arguments) << ": " << std::get<UsageError>(parsed).message;
        const Options& options = std::get<Options>(parsed);
        EXPECT_EQ(options.count, c.count) << shown(c.arguments);
        EXPECT_EQ(options.listFile, c.listFile) << shown(c.arguments);
        EXPECT_EQ(options.append, c.append) << shown(c.arguments);
        EXPECT_EQ(options.lfEndsItems, c.lf) << shown(c.arguments);
        // A value taken from the next argument, such as the 5 of "-n 5", must not be counted as a
        // word of the output name as well.
        EXPECT_FALSE(options.hasTail) << shown(c.arguments);
    }
}

TEST(Options, TheNamingOptionsAndTheKeyGoIntoTheOptions) {
    // "-n 3" is here because --format is refused without --count. The two --block options stand
    // apart, one with its value as the next argument and one with "=", and both files are kept in
    // order, unlike a repeated "-n", where the last one wins.
    const auto parsed = parse({"--block", "a.txt", "--case=Title", "--ascii", "--max-length=12", "--block=b.txt",
                               "--key", "my project", "-n", "3", "--format=JSON"});
    ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << std::get<UsageError>(parsed).message;
    const Options& options = std::get<Options>(parsed);
    EXPECT_EQ(options.blockFiles, (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(options.letterCase, LetterCase::title);
    EXPECT_TRUE(options.ascii);
    EXPECT_EQ(options.maxLength, 12u);
    EXPECT_EQ(options.key, "my project");
    EXPECT_EQ(options.format, OutputFormat::json);
    // An empty command line parses, and shows the value each field has when its option is not
    // given.
    const Options plain = std::get<Options>(parse({}));
    EXPECT_TRUE(plain.blockFiles.empty());
    EXPECT_EQ(plain.letterCase, LetterCase::asis);
    EXPECT_FALSE(plain.ascii);
    // Zero can stand for no limit given because "--max-length=0" is refused, so the option itself
    // never yields it.
    EXPECT_EQ(plain.maxLength, 0u);
    // The key is tested for being there at all, not for being empty: an empty "--key=" is refused.
    EXPECT_FALSE(plain.key);
    EXPECT_EQ(plain.format, OutputFormat::text);
    // "UPPER" among the lower-case values shows that the case of the value itself does not matter,
    // as "JSON" does for --format above.
    for (const auto& [value, letterCase] : {std::pair{"asis", LetterCase::asis}, std::pair{"lower", LetterCase::lower},
                                            std::pair{"UPPER", LetterCase::upper}, std::pair{"title", LetterCase::title}}) {
        EXPECT_EQ(std::get<Options>(parse({"--case", value})).letterCase, letterCase) << value;
    }
    EXPECT_EQ(std::get<Options>(parse({"-n1", "--form=csv"})).format, OutputFormat::csv);
    // The bytes C3 AB are one letter in UTF-8, and the key must come back with the same bytes. A
    // key that is not UTF-8 is refused, as the "caf\xe9" row further down shows.
    EXPECT_EQ(std::get<Options>(parse({"--key", "Zo\xc3\xab"})).key, "Zo\xc3\xab");
}

// A count is decimal digits and nothing else: a unit, a sign, blanks or a second number after
// the digits make no count, and are never cut off.
TEST(Options, ACountIsWholeDigitsOrRefused) {
    // Reading digits until something else turns up would make 5 of "5x", 1 of "1e3" and 0 of
    // "0x10". The C conversion functions would also let " 5" and "+5" through, as they skip
    // leading blanks and take a sign. Each of these has to be refused whole.
    for (const std::string_view value : {"5x", "10k", "1e3", "5 ", " 5", "+5", "0x10", "3.0", "2,000", "7-"}) {
        // Only the first list names its type. The compiler takes the element type of the range
        // from it, and the bare braces after it are converted to that type, so the first element
        // has to keep its type written out.
        for (const std::vector<std::string_view>& arguments :
             {std::vector<std::string_view>{"-n", value}, {"--count", value}}) {
            const auto parsed = parse(arguments);
            ASSERT_TRUE(std::holds_alternative<UsageError>(parsed)) << shown(arguments) << " gave a count of "
                                                                    << std::get<Options>(parsed).count;
            // The message names --count for both spellings, and quotes the value with its blanks,
            // so "5 " is shown as '5 '.
            EXPECT_EQ(std::get<UsageError>(parsed).message,
                      "invalid count '" + std::string(value) + "' for --count: use a whole number from 0 to 18446744073709551615");
        }
    }
}

// --force lets a run write to a file of another program; it means nothing to the modes that write
// no output file, and is refused with them as --append is.
TEST(Options, ForceGoesWithTheOutputFileAlone) {
    // "-af" holds two options, as neither letter takes a value, and "--forc" is a shortening that
    // fits one name only. The mode stays screen because --force by itself selects nothing.
    for (const std::vector<std::string_view>& arguments :
         {std::vector<std::string_view>{"-f"}, {"--force"}, {"--forc"}, {"-af", "out.txt"}, {"out.txt", "-f", "-a"}}) {
        const auto parsed = parse(arguments);
        ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << shown(arguments) << ": " << std::get<UsageError>(parsed).message;
        EXPECT_TRUE(std::get<Options>(parsed).force) << shown(arguments);
        EXPECT_EQ(std::get<Options>(parsed).mode, Mode::screen) << shown(arguments);
    }
    EXPECT_FALSE(std::get<Options>(parse({"out.txt"})).force);
    // Adding to a file does not bring --force with it: --append alone leaves it false.
    EXPECT_FALSE(std::get<Options>(parse({"-a"})).force);
    struct Case {
        std::vector<std::string_view> arguments;
        std::string message;
    };
    // The message names the option that chose the mode, and is the same whether --force comes
    // before or after it.
    const Case refusals[] = {
        {{"-f", "-n", "5"}, "--force cannot be used with --count, which writes no output file"},
        {{"-n5", "--force"}, "--force cannot be used with --count, which writes no output file"},
        {{"--stats", "-f"}, "--force cannot be used with --stats, which writes no output file"},
    };
    for (const Case& c : refusals) {
        const auto parsed = parse(c.arguments);
        ASSERT_TRUE(std::holds_alternative<UsageError>(parsed)) << shown(c.arguments);
        EXPECT_EQ(std::get<UsageError>(parsed).message, c.message) << shown(c.arguments);
    }
}

// The first of the two options met decides: "-Vh" is version, and the "h" is not acted on. What
// follows is not read, so "--bogus" after "--help" is no error, while before it the refusal comes
// first. A valid option read earlier, such as "-n 3", does not keep --version from taking the
// mode.
TEST(Options, HelpAndVersionEndTheParseWhereTheyStand) {
    EXPECT_EQ(std::get<Options>(parse({"--help", "--bogus"})).mode, Mode::help);
    EXPECT_EQ(std::get<Options>(parse({"-Vh"})).mode, Mode::version);
    EXPECT_EQ(std::get<Options>(parse({"-n", "3", "--vers"})).mode, Mode::version);
    EXPECT_EQ(std::get<UsageError>(parse({"--bogus", "--help"})).message, "unrecognized option '--bogus'");
}

// Every line that refuses a command line, word for word: getopt's own for what it cannot read,
// then a refused value, then what contradicts. Where several hold, the first in that order is
// the one given, whatever the order of the arguments.
TEST(Options, EachRefusalInItsOwnWords) {
    struct Case {
        std::vector<std::string_view> arguments;
        std::string message;
    };
    // The rows append this to "--count" or "--stats", so the same ending is checked for both
    // options from one text.
    const std::string tail = ", which writes to standard output: send that to a file with > FILE";
    const std::string countHint = "use a whole number from 0 to 18446744073709551615";
    // An unreadable option and a refused value are reported by which stands first: "-n x --bogus"
    // gives the count, "--bogus -n x" the option. Contradictions wait until all arguments are
    // read, so "-n 3 --stats -x" gives the invalid "-x". Among contradictions the order is fixed:
    // --count with --stats, then --delimiter, --unique, the output name, --append and --at. So "-u
    // -d x" names --delimiter, and "--at 1:00 --stats -a" names --append. In the --key row the
    // byte E9 is written as octal 351, in the shell's $'...' quoting.
    const Case cases[] = {
        {{"--bogus"}, "unrecognized option '--bogus'"},
        {{"--bogus=3"}, "unrecognized option '--bogus=3'"},
        {{"--=3"}, "unrecognized option '--=3'"},
        {{"--a=1"}, "option '--a=1' is ambiguous; possibilities: '--at' '--ascii' '--append'"},
        {{"--c=1"}, "option '--c=1' is ambiguous; possibilities: '--count' '--case'"},
        {{"--l"}, "option '--l' is ambiguous; possibilities: '--list' '--lf'"},
        {{"--app=1"}, "option '--append' doesn't allow an argument"},
        {{"--help=yes"}, "option '--help' doesn't allow an argument"},
        {{"--lf="}, "option '--lf' doesn't allow an argument"},
        {{"--count"}, "option '--count' requires an argument"},
        {{"-a", "--enc"}, "option '--encoding' requires an argument"},
        {{"-n"}, "option requires an argument -- 'n'"},
        {{"-ul"}, "option requires an argument -- 'l'"},
        {{"-x"}, "invalid option -- 'x'"},
        {{"-ax"}, "invalid option -- 'x'"},
        {{"-xV"}, "invalid option -- 'x'"},
        {{"--count=x"}, "invalid count 'x' for --count: " + countHint},
        {{"-n", ""}, "invalid count '' for --count: " + countHint},
        {{"--at=25:00"}, "invalid time '25:00' for --at: use HH:MM, HH:MM:SS or HH:MM:SS.hh"},
        {{"-t", "noon"}, "invalid time 'noon' for --at: use HH:MM, HH:MM:SS or HH:MM:SS.hh"},
        {{"--list="}, "the --list file name is empty"},
        {{"-l", ""}, "the --list file name is empty"},
        {{"--encoding=ebcdic"}, "invalid encoding 'ebcdic' for --encoding: use auto, cp437, utf-8, latin1 or cp1252"},
        {{"-n", "3", "--stats"}, "--count and --stats cannot be used together"},
        {{"--stats", "-n", "3"}, "--count and --stats cannot be used together"},
        {{"-d", "-"}, "--delimiter goes with --count, which prints the aliases: add -n N"},
        {{"-u"}, "--unique goes with --count, which prints the aliases: add -n N"},
        {{"--stats", "-u"}, "--unique goes with --count, which prints the aliases: add -n N"},
        {{"-n", "3", "out.txt"}, "an output file name cannot be given with --count" + tail},
        {{"--stats", "out.txt"}, "an output file name cannot be given with --stats" + tail},
        {{"-an", "3"}, "--append cannot be used with --count, which writes no output file"},
        {{"--stats", "-a"}, "--append cannot be used with --stats, which writes no output file"},
        {{"--stats", "--at", "12:00"}, "--at cannot be used with --stats, which looks at every second of the day"},
        {{"--key="}, "the --key text is empty"},
        {{"--key", "caf\xe9"}, "invalid text 'caf'$'\\351' for --key: use text in UTF-8"},
        {{"--key=a", "--at=1:00"}, "--key and --at cannot be used together"},
        {{"--stats", "--key=a"}, "--key cannot be used with --stats, which looks at every seed"},
        {{"--format=xml", "-n1"}, "invalid format 'xml' for --format: use text, csv or json"},
        {{"--format=csv"}, "--format goes with --count, which prints the aliases: add -n N"},
        {{"--block="}, "the --block file name is empty"},
        {{"--case=camel"}, "invalid case 'camel' for --case: use asis, lower, upper or title"},
        {{"--max-length=0"}, "invalid length '0' for --max-length: use a whole number from 1 to 18446744073709551615"},
        {{"--max-length=5x"}, "invalid length '5x' for --max-length: use a whole number from 1 to 18446744073709551615"},
        {{"--ascii=1"}, "option '--ascii' doesn't allow an argument"},
        // Several at once.
        {{"-n", "x", "--bogus"}, "invalid count 'x' for --count: " + countHint},
        {{"-n", "x", "--help"}, "invalid count 'x' for --count: " + countHint},
        {{"--bogus", "-n", "x"}, "unrecognized option '--bogus'"},
        {{"-n", "3", "--stats", "-x"}, "invalid option -- 'x'"},
        {{"-n", "3", "--stats", "-d", "x", "out"}, "--count and --stats cannot be used together"},
        {{"-u", "-d", "x"}, "--delimiter goes with --count, which prints the aliases: add -n N"},
        {{"--stats", "-d", "x", "out"}, "--delimiter goes with --count, which prints the aliases: add -n N"},
        {{"-a", "-u", "-n", "3", "out"}, "an output file name cannot be given with --count" + tail},
        {{"-a", "--at", "1:00", "--stats", "out"}, "an output file name cannot be given with --stats" + tail},
        {{"--at", "1:00", "--stats", "-a"}, "--append cannot be used with --stats, which writes no output file"},
    };
    for (const Case& c : cases) {
        const auto parsed = parse(c.arguments);
        ASSERT_TRUE(std::holds_alternative<UsageError>(parsed)) << shown(c.arguments);
        // The whole text is compared, so a change of wording in the parser needs the same change
        // in its row here.
        EXPECT_EQ(std::get<UsageError>(parsed).message, c.message) << shown(c.arguments);
    }
}

// The text of --help, to the byte.
TEST(Options, TheUsageTextIsThisText) {
    // KELDO_PACKAGE_CONTACT is joined to the strings around it by the compiler, so the build must
    // define it as a string literal. The argument is the same text that the "Full documentation:"
    // line ends with. A new option needs its line here and also in the list of the test that looks
    // for each option on its own line.
    EXPECT_EQ(usageText("man keldo"),
              "Usage: keldo [OPTION]... [OUTPUT FILE NAME]\n"
              "Invents two-word aliases from a word list, sixteen a page; the ones you pick\n"
              "go to the output file (NAMES.TXT unless named; the name is upper-cased).\n"
              "\n"
              "  -t, --at=WHEN         seed as if the clock read WHEN (HH:MM[:SS[.hh]])\n"
              "      --key=TEXT        seed from TEXT, not the clock: same TEXT, same aliases\n"
              "  -n, --count=N         print N aliases, one a line, with no screen and no file\n"
              "  -d, --delimiter=TEXT  with -n: TEXT between the two words instead of a blank\n"
              "  -u, --unique          with -n: no alias twice\n"
              "      --format=F        with -n: write them as text, csv or json\n"
              "  -l, --list=FILE       read the words from FILE, a pipe, or - (standard input)\n"
              "      --lf              let a line ending in LF alone end a word, as CR LF does\n"
              "      --block=FILE      no alias that a line of FILE blocks (may be repeated)\n"
              "      --case=C          write each word in asis, lower, upper or title case\n"
              "      --ascii           write ASCII only: letters folded, other aliases skipped\n"
              "      --max-length=N    no alias longer than N characters as written\n"
              "      --stats           print the figures of the word list; no screen, no file\n"
              "  -a, --append          add to the output file instead of replacing it\n"
              "  -f, --force           write to an output file that holds no KELDO aliases\n"
              "      --encoding=E      read the list as auto, cp437, utf-8, latin1 or cp1252\n"
              "  -h, --help            show this help and exit\n"
              "  -V, --version         show the version and exit\n"
              "\n"
              "The words that are not options, and all after --, are the output name.\n"
              "Keys: A to P send one alias, Z every alias of the page not sent yet, Esc alone\n"
              "leaves; any other key, Ctrl-C, Ctrl-Z and Ctrl-\\ too, gives a new page.\n"
              "Full documentation: man keldo\n"
              "Report bugs to: " KELDO_PACKAGE_CONTACT "\n");
}

// The text of --version, to the byte: as GNU programs give it, with the copyright line of LICENSE.
TEST(Options, TheVersionTextIsThisText) {
    // The version number and the year are written out, so changing either in versionText needs the
    // same change here.
    EXPECT_EQ(versionText(),
              "keldo 2.0\n"
              "Copyright (C) 2026 the KELDO authors\n"
              "License MIT: see LICENSE <https://opensource.org/license/mit>.\n"
              "This is free software: you are free to change and redistribute it.\n"
              "There is NO WARRANTY, to the extent permitted by law.\n");
}

// Where to report a fault: the contact the build was configured with, in the last line of --help
// and in the man page's REPORTING BUGS, which takes it from the same setting.
TEST(Options, TheHelpAndTheManPageNameTheContactOfTheBuild) {
    const std::string text = usageText("man keldo");
    // With a newline on both sides, the contact has to fill the rest of the very last line, with
    // nothing before "Report bugs to:" and nothing after the contact.
    EXPECT_TRUE(text.ends_with("\nReport bugs to: " KELDO_PACKAGE_CONTACT "\n")) << text;
    // Cuts one section out of a page, from its heading up to the next one. The search for the next
    // heading starts at at + 1, since at itself lies on a "\n.SH " and would be found again,
    // giving a length of 0. In the last section nothing is found, and the very large length that
    // results makes substr run to the end of the page. Without the heading the result is empty, so
    // both checks below fail.
    const auto reportingBugs = [](const std::string& page) {
        const std::size_t at = page.find("\n.SH REPORTING BUGS\n");
        return at == std::string::npos ? std::string() : page.substr(at, page.find("\n.SH ", at + 1) - at);
    };
    // The source page must hold the placeholder and not a contact written in by hand; otherwise
    // the built page could look right in one build and ignore the setting in another.
    EXPECT_NE(reportingBugs(test::readFile(std::filesystem::path(KELDO_SOURCE_DIR) / "doc/keldo.1.in"))
                  .find("@KELDO_PACKAGE_CONTACT@"),
              std::string::npos);
    // The blank before and the comma after mean that the contact has to stand whole in its
    // sentence, not as a piece of a longer word.
    EXPECT_NE(reportingBugs(test::readFile(KELDO_MAN_PAGE)).find(" " KELDO_PACKAGE_CONTACT ","), std::string::npos);
}

TEST(Options, TheUsageTextHasEveryOptionOnALineOfItsOwn) {
    const std::string text = usageText("man keldo");
    std::vector<std::string> lines;
    // Each pass takes the text up to the next newline and steps over it. The usage text ends in a
    // newline, so after the last line at equals text.size() and the loop stops, with no empty line
    // added at the end.
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    // Options without a letter carry four blanks in place of "-x, ". With the two blanks added in
    // the search below, "    --lf" becomes the six blanks and "--lf" that its line begins with.
    for (const std::string_view option : {"-h, --help", "-V, --version", "-t, --at=WHEN", "-n, --count=N",
                                          "-d, --delimiter=TEXT", "-u, --unique", "-l, --list=FILE", "    --lf",
                                          "    --stats", "-a, --append", "-f, --force", "    --encoding=E", "    --key=TEXT",
                                          "    --format=F", "    --block=FILE", "    --case=C", "    --ascii",
                                          "    --max-length=N"}) {
        // The blank added after the option makes the match end where the spelling ends, so a line
        // whose option merely begins the same way, or whose value has a longer name, is not taken
        // for it.
        const auto line = std::find_if(lines.begin(), lines.end(),
                                       [&](const std::string& l) { return l.starts_with("  " + std::string(option) + " "); });
        // This has to stop the test before std::next, which must not be called on the end of the
        // list.
        ASSERT_NE(line, lines.end()) << option << "\n" << text;
        const auto next = std::next(line);
        // A description carried over to a second line would be indented to the description column.
        // Seven blanks tell that apart from the line of an option without a letter, which has six
        // blanks and then "--". The end is tested first, so next is not dereferenced there.
        EXPECT_TRUE(next == lines.end() || !next->starts_with("       ")) << "the line of " << option << " goes on: " << *next;
    }
    // size counts bytes, so a character of more than one byte in the usage text would count as
    // wider than it looks.
    for (const std::string& line : lines) EXPECT_LT(line.size(), 80u) << "wider than a terminal's 79: " << line;
    EXPECT_NE(text.find("man keldo"), std::string::npos);
}

TEST(Options, TimesOfDayAsTheClockReadsThem) {
    struct Case {
        std::string_view text;
        // Empty when the text must be refused as a time.
        std::optional<TimeOfDay> time;
    };
    // The hour may have one digit, as in "9:05:07", but the other fields need exactly two, so
    // "12:34:5" and "12:34:56.5" are refused. Seconds and hundredths may be left out and are then
    // 0. The largest values are 23, 59 and 59, so "24:00:00" and "12:34:60" are already too much.
    // Nothing may be left over: "12:34:" and "12:34:56.500" fail, and so does a sign in front.
    const Case cases[] = {
        {"12:34", TimeOfDay{12, 34, 0, 0}},
        {"12:34:56", TimeOfDay{12, 34, 56, 0}},
        {"9:05:07", TimeOfDay{9, 5, 7, 0}},
        {"23:59:59.50", TimeOfDay{23, 59, 59, 50}},
        {"00:00:00.49", TimeOfDay{0, 0, 0, 49}},
        {"25:00", std::nullopt},
        {"24:00:00", std::nullopt},
        {"12:60", std::nullopt},
        {"12:34:60", std::nullopt},
        {"12:34:5", std::nullopt},
        {"12:34:56.5", std::nullopt},
        {"12:34:56.500", std::nullopt},
        {"12", std::nullopt},
        {"noon", std::nullopt},
        {"", std::nullopt},
        {"123:45", std::nullopt},
        {"12:34:", std::nullopt},
        {"+1:34", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<TimeOfDay> time = parseTimeOfDay(c.text);
        // Both must be present or both absent before the fields are compared, because reading
        // through an empty optional is undefined. The line below then passes over the rows where
        // both are empty, which are done at this point.
        ASSERT_EQ(time.has_value(), c.time.has_value()) << c.text;
        if (!time) continue;
        EXPECT_EQ(time->hour, c.time->hour) << c.text;
        EXPECT_EQ(time->minute, c.time->minute) << c.text;
        EXPECT_EQ(time->second, c.time->second) << c.text;
        EXPECT_EQ(time->hundredths, c.time->hundredths) << c.text;
    }
}

}  // namespace
}  // namespace keldo

namespace keldo {
namespace {

TEST(Options, EncodingTakesAutoCp437Utf8Latin1OrCp1252) {
    struct Case {
        std::vector<std::string_view> arguments;
        EncodingChoice encoding;
    };
    // Several spellings lead to one choice, whatever the case of their letters: "utf8" and
    // "UTF-8", or "Latin-1" and "ISO-8859-1". A repeated option replaces the earlier one, so
    // "utf-8" and then "auto" ends as automatic, the same as giving no option. The --stats row
    // shows that the choice is allowed in that mode too, unlike --append or --at.
    const Case cases[] = {
        {{}, EncodingChoice::automatic},
        {{"--encoding=auto"}, EncodingChoice::automatic},
        {{"--encoding=cp437"}, EncodingChoice::cp437},
        {{"--encoding", "utf-8"}, EncodingChoice::utf8},
        {{"--enc=utf8", "out.txt"}, EncodingChoice::utf8},
        {{"--encoding=UTF-8"}, EncodingChoice::utf8},
        {{"--encoding=CP437"}, EncodingChoice::cp437},
        {{"--encoding=utf-8", "--encoding=auto"}, EncodingChoice::automatic},
        {{"--stats", "--encoding=cp437"}, EncodingChoice::cp437},
        {{"--encoding=latin1"}, EncodingChoice::latin1},
        {{"--encoding=ISO-8859-1"}, EncodingChoice::latin1},
        {{"--encoding=iso8859-1"}, EncodingChoice::latin1},
        {{"--encoding=Latin-1"}, EncodingChoice::latin1},
        {{"--encoding=cp1252"}, EncodingChoice::cp1252},
        {{"--encoding", "Windows-1252"}, EncodingChoice::cp1252},
    };
    for (const Case& c : cases) {
        const auto parsed = parse(c.arguments);
        ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << shown(c.arguments);
        EXPECT_EQ(std::get<Options>(parsed).encoding, c.encoding) << shown(c.arguments);
    }
    // The option's name may be shortened, but its value may not: "latin" and "utf" are refused
    // though they begin known names, and so is "1252" without its prefix. "--encoding" alone fails
    // earlier, for want of a value, and so with another message, which is why only the kind of
    // result is checked here.
    for (const std::vector<std::string_view>& arguments :
         {std::vector<std::string_view>{"--encoding=latin"}, {"--encoding=utf"}, {"--encoding="}, {"--encoding"},
          {"--encoding=1252"}, {"--encoding=latin2"}}) {
        EXPECT_TRUE(std::holds_alternative<UsageError>(parse(arguments))) << shown(arguments);
    }
}

}  // namespace
}  // namespace keldo
