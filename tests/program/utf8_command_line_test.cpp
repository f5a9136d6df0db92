// The command line of a UTF-8 list: --encoding over the guess (and its refusal), --stats naming
// the encoding, --count keeping the words' bytes, and --append keeping a file in one encoding.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "generator/alias.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"

namespace keldo {
namespace {

// Runs the real program in a scratch directory against word lists given as raw bytes, then
// compares exit code, both output streams and the output file with what is built here byte by
// byte. The expected aliases come from the generator itself, seeded with the same time that
// withArguments passes to the program, so those two times must stay equal. The keys "a" and Esc
// send the first alias of the first page and leave, which is why a run on the screen adds exactly
// one record. The header, the two rule lines and the word lists are shared by the tests.
const std::string header = "Output from KELDO v2.0, by Jorv Quembrix & Tobb Dallvek\r\n";
// 79 single bytes, a space and CR LF, 82 bytes in all. The append refusals tell a file's encoding
// by this line, so a file built with the wrong rule would test another case.
const std::string cp437Rule = std::string(79, '\xC4') + " \r\n";

// The same horizontal line as UTF-8: each character takes three bytes, so the line is 79 * 3 + 3 =
// 240 bytes long. The string's fill constructor repeats only one char, hence the loop.
std::string utf8Rule() {
    std::string rule;
    for (int i = 0; i < 79; ++i) rule += "\xE2\x94\x80";
    return rule + " \r\n";
}

// Each of the three lists holds six words, the count that the --stats test looks for.
const std::vector<std::string> utf8Words{"Caf\xC3\xA9*", "Zo\xC3\xAB", "\xE6\x9D\xB1\xE4\xBA\xAC.", "Ann", "Bob*", "Lee."};
// 0x82, 0x89 and 0x94 are UTF-8 continuation bytes with no lead byte before them, so this list
// can't pass as UTF-8.
const std::vector<std::string> cp437Words{"Caf\x82*", "Zo\x89", "L\x94we.", "Ann", "Bob*", "Lee."};
// Bytes below 0x80 read the same in each of the encodings tested here, so these words fit a file
// of either kind.
const std::vector<std::string> asciiWords{"Amber", "Captain*", "Silent.", "Night", "Doctor*", "Wolf."};

// The last word gets its CR LF too, and no byte order mark is written; a test that wants one puts
// it in front of the result.
std::string listOf(const std::vector<std::string>& words) {
    std::string list;
    for (const std::string& word : words) list += word + "\r\n";
    return list;
}

// The first `count` aliases of `words` seeded at 12:34:56.
std::vector<std::string> aliasesAt123456(const std::vector<std::string>& words, int count) {
    // The words go in as the program holds them after decoding. For a list that is converted on
    // reading, pass the converted words, not the bytes of the list.
    const WordList list = WordList::fromWords(words);
    RandomSource random;
    // A fresh source is seeded once and then drawn from by each alias in turn, so an alias depends
    // on the ones before it. Seeding inside the loop would start the sequence over for each alias.
    seedFromClock(random, TimeOfDay{12, 34, 56, 0});
    std::vector<std::string> aliases;
    for (int i = 0; i < count; ++i) aliases.push_back(composeAlias(list, random).text());
    return aliases;
}

std::vector<std::string> withArguments(std::vector<std::string> arguments) {
    // The time goes in front, so that the caller's arguments keep their order behind it. It is the
    // time aliasesAt123456 seeds with; change one and the comparisons fail.
    arguments.insert(arguments.begin(), {"--at", "12:34:56"});
    return arguments;
}

TEST(Utf8CommandLine, EncodingOverridesTheGuessAndUtf8IsRefusedForAListThatIsNot) {
    test::ScratchDir dir;
    dir.write("KELDO.DAT", listOf(cp437Words));
    // No fixed time is needed, as a refused run composes nothing to compare. The keys are there in
    // case the screen comes up, and the empty output below shows that it did not.
    const test::ProgramResult refused = test::runKeldo(dir.path(), {"--encoding=utf-8"}, "a\x1b");
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.output, "");
    // Words and bytes are counted from 1: C, a and f are bytes 1 to 3, so 0x82 is byte 4.
    EXPECT_EQ(refused.errors, "keldo: KELDO.DAT: word 1 is not valid UTF-8 at its byte 4 (0x82); "
                              "name its encoding with --encoding=cp437, latin1 or cp1252\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "NAMES.TXT")) << "nothing is written for a refused run";

    // The same refusal in the modes without a screen.
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--encoding=utf-8", "--stats"},
                                                      std::vector<std::string>{"--encoding", "utf-8", "-n", "3"}}) {
        const test::ProgramResult batch = test::runKeldo(dir.path(), arguments);
        EXPECT_EQ(batch.exitCode, 2) << arguments[1];
        EXPECT_EQ(batch.output, "");
        EXPECT_EQ(batch.errors, refused.errors);
    }

    // A list that is refused for its encoding and forms no alias either meets the refusal first,
    // with a screen as without one.
    dir.write("mine.txt", "caf\x82\r\n");
    const std::string encodingRefusal = "keldo: mine.txt: word 1 is not valid UTF-8 at its byte 4 (0x82); "
                                        "name its encoding with --encoding=cp437, latin1 or cp1252\n";
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--encoding=utf-8", "-l", "mine.txt"},
                                                      std::vector<std::string>{"--encoding=utf-8", "-l", "mine.txt", "-n", "3"}}) {
        const test::ProgramResult both = test::runKeldo(dir.path(), arguments, "a\x1b");
        EXPECT_EQ(both.exitCode, 2) << arguments.size() << " arguments";
        EXPECT_EQ(both.errors, encodingRefusal);
    }

    // A UTF-8 list read as code page 437 is the list of old: its bytes, the CP437 rule line.
    dir.write("KELDO.DAT", listOf(utf8Words));
    // The words keep their UTF-8 bytes and only the rule line is code page 437, so the expected
    // alias is composed from utf8Words and not from a converted list.
    const test::ProgramResult asCp437 = test::runKeldo(dir.path(), withArguments({"--encoding=cp437"}), "a\x1b");
    EXPECT_EQ(asCp437.exitCode, 0) << asCp437.errors;
    EXPECT_EQ(dir.read("NAMES.TXT"), header + cp437Rule + aliasesAt123456(utf8Words, 1)[0] + "\r\n");
    // 0xDB is the full block in code page 437. No word of this list contains that byte, and the
    // block in UTF-8 is E2 96 88, so finding it means the banner went out unconverted.
    EXPECT_NE(asCp437.output.find('\xDB'), std::string::npos) << "the banner as CP437 bytes";

    const test::ProgramResult bogus = test::runKeldo(dir.path(), {"--encoding=latin2"});
    EXPECT_EQ(bogus.exitCode, 2);
    EXPECT_EQ(bogus.errors, "keldo: invalid encoding 'latin2' for --encoding: use auto, cp437, utf-8, latin1 or cp1252\n"
                            "Try 'keldo --help' for more information.\n");
}

TEST(Utf8CommandLine, StatsSayWhichEncodingWasChosen) {
    struct Case {
        // Points at one of the lists above, which outlive the table.
        const std::vector<std::string>* words;
        std::vector<std::string> arguments;
        const char* line;
    };
    // Rows without --encoding test the guess: valid UTF-8 beyond ASCII gives UTF-8, while invalid
    // UTF-8 and plain ASCII both give CP437. The other rows show that a named encoding wins, even
    // where the guess would differ.
    const Case cases[] = {
        {&utf8Words, {"--stats"}, "encoding: UTF-8\n"},
        {&utf8Words, {"--stats", "--encoding=cp437"}, "encoding: CP437\n"},
        {&cp437Words, {"--stats"}, "encoding: CP437\n"},
        {&asciiWords, {"--stats"}, "encoding: CP437\n"},
        {&asciiWords, {"--stats", "--encoding=utf-8"}, "encoding: UTF-8\n"},
        {&asciiWords, {"--stats", "--encoding=latin1"}, "encoding: ISO-8859-1\n"},
        {&cp437Words, {"--stats", "--encoding=cp1252"}, "encoding: CP1252\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words->front() + " " + c.arguments.back());
        test::ScratchDir dir;
        dir.write("KELDO.DAT", listOf(*c.words));
        const test::ProgramResult result = test::runKeldo(dir.path(), c.arguments);
        EXPECT_EQ(result.exitCode, 0) << result.errors;
        EXPECT_NE(result.output.find("words: 6\n"), std::string::npos) << result.output;
        // The line break at the end of c.line makes the encoding's name end there, so a longer
        // name with the same start does not match.
        EXPECT_NE(result.output.find(c.line), std::string::npos) << result.output;
    }
}

TEST(Utf8CommandLine, CountWritesTheWordsBytesUnchanged) {
    test::ScratchDir dir;
    dir.write("KELDO.DAT", listOf(utf8Words));
    const test::ProgramResult result = test::runKeldo(dir.path(), withArguments({"-n", "32"}));
    std::string expected;
    // Aliases written by -n end in LF alone, unlike the CR LF records of the output file.
    for (const std::string& alias : aliasesAt123456(utf8Words, 32)) expected += alias + "\n";
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(result.output, expected);
}

TEST(Utf8CommandLine, AppendKeepsAFileInItsOwnEncoding) {
    const std::string utf8Alias = aliasesAt123456(utf8Words, 1)[0];
    const std::string cp437Alias = aliasesAt123456(cp437Words, 1)[0];
    const std::string asciiAlias = aliasesAt123456(asciiWords, 1)[0];
    // The record already in the file has a letter beyond ASCII in the file's own encoding, so a
    // run that converted the old contents would show up in the comparison.
    const std::string utf8File = header + utf8Rule() + "Zo\xC3\xAB Lee\r\n";
    const std::string cp437File = header + cp437Rule + "Zo\x89 Lee\r\n";
    struct Case {
        const char* name;
        const std::vector<std::string>* words;
        // An empty string is not the same as no value: it puts a file of zero bytes in place,
        // which must get the header and rule line just as a missing file does.
        std::optional<std::string> before;  // empty: no file
        // A row that leaves this empty must give `before` a value, since the refused branch
        // dereferences it.
        std::string after;                  // empty: refused, the file as before
        std::string error;
        bool force = false;                 // --force, which another program's file needs
    };
    // The foreign file gets the alias alone, with no header or rule line put in. The ASCII list
    // goes into both kinds of file, so a refusal depends on the words as well as on the rule line.
    const Case cases[] = {
        {"UTF-8 list, UTF-8 file", &utf8Words, utf8File, utf8File + utf8Alias + "\r\n", ""},
        {"UTF-8 list, no file", &utf8Words, std::nullopt, header + utf8Rule() + utf8Alias + "\r\n", ""},
        {"UTF-8 list, empty file", &utf8Words, "", header + utf8Rule() + utf8Alias + "\r\n", ""},
        {"UTF-8 list, file of another program", &utf8Words, "milk\r\n", "milk\r\n" + utf8Alias + "\r\n", "", true},
        {"UTF-8 list, CP437 file", &utf8Words, cp437File, "",
         "keldo: out.txt: its rule line is code page 437 and the word list is UTF-8; --append does not mix the two in one file: name another file\n"},
        {"CP437 list, UTF-8 file", &cp437Words, utf8File, "",
         "keldo: out.txt: its rule line is UTF-8 and the word list is code page 437; --append does not mix the two in one file: name another file\n"},
        {"CP437 list, CP437 file", &cp437Words, cp437File, cp437File + cp437Alias + "\r\n", ""},
        {"ASCII list, UTF-8 file", &asciiWords, utf8File, utf8File + asciiAlias + "\r\n", ""},
        {"ASCII list, CP437 file", &asciiWords, cp437File, cp437File + asciiAlias + "\r\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchDir dir;
        dir.write("KELDO.DAT", listOf(*c.words));
        if (c.before) dir.write("OUT.TXT", *c.before);
        // The vector type is spelled out on both sides because a braced list can't be an operand
        // of the conditional operator.
        const test::ProgramResult result = test::runKeldo(
            dir.path(), withArguments(c.force ? std::vector<std::string>{"--append", "--force", "out.txt"}
                                              : std::vector<std::string>{"--append", "out.txt"}),
            "a\x1b");
        if (c.after.empty()) {
            EXPECT_EQ(result.exitCode, 2);
            EXPECT_EQ(result.output, "") << "a refused run shows nothing";
            EXPECT_EQ(result.errors, c.error);
            EXPECT_EQ(dir.read("OUT.TXT"), *c.before);
        } else {
            EXPECT_EQ(result.exitCode, 0) << result.errors;
            EXPECT_EQ(dir.read("OUT.TXT"), c.after);
        }
    }
}

// A list with a byte order mark is a UTF-8 list whose words have no mark: ASCII words after it are
// appended to a file of either encoding. A list read as ISO 8859-1 or code page 1252 is a UTF-8
// list for the output file.
TEST(Utf8CommandLine, AppendTakesTheWordsAsTheyAreHeld) {
    const std::string mark = "\xEF\xBB\xBF";
    const std::string asciiAlias = aliasesAt123456(asciiWords, 1)[0];
    // The same letters as single bytes: 0xE9, 0xEB and 0xF6.
    const std::vector<std::string> latin1Words{"Caf\xE9*", "Zo\xEB", "L\xF6we.", "Ann", "Bob*", "Lee."};
    // The list above after conversion, each high byte now two: 0xF6 becomes C3 B6. The expected
    // alias is composed from these words, since they are what reaches the file.
    const std::vector<std::string> latin1Held{"Caf\xC3\xA9*", "Zo\xC3\xAB", "L\xC3\xB6we.", "Ann", "Bob*", "Lee."};
    const std::string latin1Alias = aliasesAt123456(latin1Held, 1)[0];
    const std::string utf8File = header + utf8Rule() + "Zo\xC3\xAB Lee\r\n";
    const std::string cp437File = header + cp437Rule + "Zo\x89 Lee\r\n";
    // Here an empty `before` means no file at all, unlike the table of the test above, where it
    // means an empty file.
    const struct {
        const char* name;
        std::string list;
        std::vector<std::string> arguments;
        std::string before;
        std::string after;  // empty: refused
    } cases[] = {
        {"marked ASCII list, CP437 file", mark + listOf(asciiWords), {}, cp437File, cp437File + asciiAlias + "\r\n"},
        {"marked ASCII list, UTF-8 file", mark + listOf(asciiWords), {}, utf8File, utf8File + asciiAlias + "\r\n"},
        {"marked ASCII list, no file", mark + listOf(asciiWords), {}, "", header + utf8Rule() + asciiAlias + "\r\n"},
        {"ISO 8859-1 list, UTF-8 file", listOf(latin1Words), {"--encoding=latin1"}, utf8File,
         utf8File + latin1Alias + "\r\n"},
        {"ISO 8859-1 list, CP437 file", listOf(latin1Words), {"--encoding=latin1"}, cp437File, ""},
        {"code page 1252 ASCII list, CP437 file", listOf(asciiWords), {"--encoding=cp1252"}, cp437File,
         cp437File + asciiAlias + "\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchDir dir;
        dir.write("KELDO.DAT", c.list);
        if (!c.before.empty()) dir.write("OUT.TXT", c.before);
        std::vector<std::string> arguments = c.arguments;
        // The first ISO 8859-1 row thus runs with --at 12:34:56 --encoding=latin1 --append
        // out.txt.
        arguments.insert(arguments.end(), {"--append", "out.txt"});
        const test::ProgramResult result = test::runKeldo(dir.path(), withArguments(arguments), "a\x1b");
        if (c.after.empty()) {
            EXPECT_EQ(result.exitCode, 2);
            // One text is enough because the only refused row is a UTF-8 list on a code page 437
            // file. A row refused the other way round would need its own message.
            EXPECT_EQ(result.errors, "keldo: out.txt: its rule line is code page 437 and the word list is UTF-8; "
                                     "--append does not mix the two in one file: name another file\n");
            EXPECT_EQ(dir.read("OUT.TXT"), c.before);
        } else {
            EXPECT_EQ(result.exitCode, 0) << result.errors;
            EXPECT_EQ(dir.read("OUT.TXT"), c.after);
        }
    }
}

}  // namespace
}  // namespace keldo
