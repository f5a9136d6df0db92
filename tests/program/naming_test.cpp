// The naming options, --key and --format through the real program: -n and the first page against
// the generator's plain sequence with the ruled-out aliases taken out, the man page's key
// vectors, CSV and JSON read back by Python's own readers, the figures of --stats against a
// direct count, and the run refused when the options leave no alias.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "generator/alias.h"
#include "generator/key_seed.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"
#include "support/worked_list.h"

namespace keldo {
namespace {

namespace fs = std::filesystem;

// A run that walks the generator's whole cycle (--stats, -u on a list that runs out) takes a while
// under the sanitizers.
test::ProgramResult runLong(const fs::path& directory, const std::vector<std::string>& arguments) {
    // The 300 seconds replace runProgram's own time limit. The empty input and the empty braces
    // before them are there only to reach that last parameter.
    return test::runProgram(test::keldoProgram(), directory, arguments, "", {}, std::chrono::seconds(300));
}

// Splits at `end` and drops one carriage return from each piece, so CRLF and plain LF output
// compare alike. Blank lines in the middle stay as empty strings, but a text that ends with `end`
// gives no extra empty line, so the size of the result can be used as a count of output lines.
std::vector<std::string> linesOf(const std::string& text, char end = '\n') {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line, end);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Changes the letters A to Z only, 'A' (65) + 32 being 'a' (97), and leaves other bytes alone.
// That is enough because `words` is pure ASCII and the result does not depend on the locale.
std::string lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return text;
}

std::string uppered(std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    return text;
}

// An ASCII list, so that the rules can be worked out here byte by byte: the ten words and a few
// more, one of them alike but for case.
const std::vector<std::string> words{"Amber",  "Captain*", "Silent.", "Night", "Doctor*", "Wolf.", "Rusty@",
                                     "Iron",   "Velvet",   "Storm.",  "Ox",    "IRON",    "Lo",    "rex."};
// expected() holds these rules again by hand, so the two must be changed together. The text also
// exercises the reader: a comment line, CRLF ends, a rule in lower case for a capitalised word,
// and two blanks between the words of a pair.
const std::string blockFile = "# the site's\r\nwolf\r\nCaptain  Storm\r\n*nre*\r\n";

// One set of options, told twice: `arguments` goes to the program, while the other fields tell
// expected() what those arguments mean. The two halves must agree. A maxLength of 0 means no
// limit, and a letterCase of 'a' leaves the words as the list has them.
struct Asked {
    const char* name;
    std::vector<std::string> arguments;
    bool block = false;
    char letterCase = 'a';  // a, l, u, t
    std::size_t maxLength = 0;
    bool unique = false;
    std::string delimiter = " ";
};

// The order matters: StatsFigures picks entries 0, 1 and 5 (block, lower, max-length) by index, so
// a new case belongs at the end. The --ascii case has no field of its own, since on an ASCII list
// the option must change nothing.
const Asked askedCases[] = {
    {"block", {"--block", "blocked.txt"}, true},
    {"lower", {"--case=lower"}, false, 'l'},
    {"upper", {"--case", "upper"}, false, 'u'},
    {"title", {"--case=title"}, false, 't'},
    {"ascii", {"--ascii"}},
    {"max-length", {"--max-length=9"}, false, 'a', 9},
    {"block twice and lower", {"--block=blocked.txt", "--block", "more.txt", "--case=lower"}, true, 'l'},
    {"all and unique", {"--block=blocked.txt", "--case=upper", "--ascii", "--max-length=10", "-u"}, true, 'u', 10, true},
    {"length with a delimiter", {"--max-length=9", "-d", "--"}, false, 'a', 9, false, "--"},
};

// The plain alias `lead tail` as the options of `asked` write it, or empty when they rule it out.
std::optional<std::string> expected(const Asked& asked, std::string lead, std::string tail) {
    // The block rules are tried on the words as the generator gives them, before any change of
    // case. The test for Ox further down compares exact spelling and would miss "ox" if the case
    // had been changed first.
    if (asked.block) {
        if (lowered(lead) == "wolf" || lowered(tail) == "wolf") return std::nullopt;
        if (lowered(lead) == "captain" && lowered(tail) == "storm") return std::nullopt;
        // The *nre* rule is tried on the two words joined without the delimiter, so it also
        // catches text that spans them: Iron and rex give "ironrex", which holds "nre" though
        // neither word does.
        if (lowered(lead + tail).find("nre") != std::string::npos) return std::nullopt;
        // more.txt, when given: Ox.
        const bool more = std::find(asked.arguments.begin(), asked.arguments.end(), "more.txt") != asked.arguments.end();
        if (more && (lead == "Ox" || tail == "Ox")) return std::nullopt;
    }
    // Title case rewrites the whole word, not just its first letter: IRON becomes Iron. The word
    // must not be empty, because substr(1) throws on an empty string.
    const auto cased = [&](std::string word) {
        if (asked.letterCase == 'l') return lowered(word);
        if (asked.letterCase == 'u') return uppered(word);
        if (asked.letterCase == 't') return uppered(word.substr(0, 1)) + lowered(word.substr(1));
        return word;
    };
    lead = cased(lead);
    tail = cased(tail);
    const std::string line = lead + asked.delimiter + tail;
    // The delimiter counts towards the length. With a limit of 9, "Iron Wolf" (4 + 1 + 4 = 9)
    // stays, while "Iron--Wolf" (10) is dropped.
    if (asked.maxLength != 0 && line.size() > asked.maxLength) return std::nullopt;
    return line;
}

// The first `count` aliases the options give: the generator's plain sequence from `key`, each
// rewritten or dropped.
std::vector<std::string> expectedLines(const Asked& asked, const std::string& key, std::size_t count) {
    // The sequence is worked out in the test process from the same words and key that the program
    // gets. A ruled-out alias is skipped but its random draws are still used up, so the program
    // has to filter the plain sequence in the same way and not draw differently.
    const WordList list = WordList::fromWords(words);
    RandomSource random;
    seedFromKey(random, key);
    std::vector<std::string> lines;
    std::set<std::string> seen;
    // The cap on attempts makes the loop end even when the options leave fewer than `count`
    // aliases. The result is then short and the comparison fails, where an uncapped loop would
    // hang.
    for (int attempt = 0; lines.size() < count && attempt < 1000000; ++attempt) {
        const AliasWords alias = composeAliasWords(list, random);
        const std::optional<std::string> line = expected(asked, std::string(alias.lead), std::string(alias.tail));
        // Uniqueness is judged on the finished line, so aliases that differ only in case count as
        // one under --case=upper. The order of the conditions keeps ruled-out aliases away from
        // `seen` and from the dereference.
        if (!line || (asked.unique && !seen.insert(*line).second)) continue;
        lines.push_back(*line);
    }
    return lines;
}

// The same words as a list file with CRLF ends, so that the program's list and the WordList made
// in expectedLines() agree word for word and in order.
std::string listFile() {
    std::string list;
    for (const std::string& word : words) list += word + "\r\n";
    return list;
}

TEST(NamingOptions, MinusNGivesThePlainSequenceWithTheRuledOutLeftOut) {
    test::ScratchDir dir;
    dir.write("KELDO.DAT", listFile());
    dir.write("blocked.txt", blockFile);
    // The byte order mark must not become part of the first rule, and "ox" must match Ox despite
    // the case. Otherwise aliases with Ox would remain in the output and the "block twice and
    // lower" case would fail.
    dir.write("more.txt", "\xEF\xBB\xBFox\n");
    for (const Asked& asked : askedCases) {
        SCOPED_TRACE(asked.name);
        // Without -u aliases may repeat, so 2000 can be asked of a short list. With -u the list,
        // cut down further by the options, has only so many different aliases, hence the small
        // count.
        std::vector<std::string> arguments{"-n", asked.unique ? "12" : "2000", "--key", "sequence"};
        arguments.insert(arguments.end(), asked.arguments.begin(), asked.arguments.end());
        const test::ProgramResult result = test::runKeldo(dir.path(), arguments);
        ASSERT_EQ(result.exitCode, 0) << result.errors;
        EXPECT_EQ(linesOf(result.output), expectedLines(asked, "sequence", asked.unique ? 12 : 2000));
    }
}

TEST(NamingOptions, TheFirstPageIsThePlainSequenceWithTheRuledOutLeftOut) {
    test::ScratchDir dir;
    dir.write("KELDO.DAT", listFile());
    dir.write("blocked.txt", blockFile);
    dir.write("more.txt", "ox\n");
    for (const Asked& asked : askedCases) {
        // The cases with -u or another delimiter are covered by the -n test only.
        if (asked.unique || asked.delimiter != " ") continue;
        SCOPED_TRACE(asked.name);
        std::vector<std::string> arguments{"--key", "page"};
        arguments.insert(arguments.end(), asked.arguments.begin(), asked.arguments.end());
        arguments.push_back("scrn:");
        // Esc at the first page; the screens go out as plain text.
        const test::ProgramResult result = test::runKeldo(dir.path(), arguments, "\033");
        ASSERT_EQ(result.exitCode, 0) << result.errors;
        std::vector<std::string> slots;
        for (const std::string& line : linesOf(result.output)) {
            // An alias line on the page is a slot letter from A to P, exactly 12 blanks, and the
            // alias from column 13 on. Asking for more than 13 characters ensures that there is
            // some alias text, and other screen lines are passed over.
            if (line.size() > 13 && line[0] >= 'A' && line[0] <= 'P' && line.compare(1, 12, std::string(12, ' ')) == 0) {
                std::string alias = line.substr(13);
                while (!alias.empty() && alias.back() == ' ') alias.pop_back();
                slots.push_back(alias);
            }
        }
        // Sixteen is the number of slots from A to P. A missing or misplaced slot line shows up
        // here as a list of the wrong length.
        EXPECT_EQ(slots, expectedLines(asked, "page", 16));
    }
}

TEST(NamingOptions, OptionsThatLeaveNoAliasAreRefusedBeforeTheTitle) {
    test::ScratchDir dir;
    dir.write("KELDO.DAT", tenWordList);
    const test::ProgramResult screen = test::runKeldo(dir.path(), {"--max-length=8"}, "\033");
    EXPECT_EQ(screen.exitCode, 1);
    EXPECT_NE(screen.output.find("No alias can be formed from KELDO.DAT with these options in module KELDO    at "
                                 "address 0002:0000"),
              std::string::npos)
        << screen.output;
    // The refusal must come before the program announces its output, so this text may not appear
    // anywhere on the screen.
    EXPECT_EQ(screen.output.find("Output is being written"), std::string::npos);
    EXPECT_EQ(screen.errors, "keldo: KELDO.DAT: no alias can be formed with --max-length=8: they rule out every alias "
                             "the generator can give; drop one, or use another list\n");
    // With -n the output may be piped elsewhere, so the refusal goes to the error stream alone and
    // the output stays empty. The message names -d as well, because the delimiter adds to the
    // length that --max-length checks.
    const test::ProgramResult count = test::runKeldo(dir.path(), {"-n", "3", "--max-length=9", "-d", "---"});
    EXPECT_EQ(count.exitCode, 1);
    EXPECT_EQ(count.output, "");
    EXPECT_EQ(count.errors, "keldo: KELDO.DAT: no alias can be formed with --max-length=9 -d '---': they rule out "
                            "every alias the generator can give; drop one, or use another list\n");
    // The same list forms aliases without the options: the report is the list's own.
    dir.write("KELDO.DAT", "A*\r\nB*\r\n");
    // This list gives no alias even without --case, so the message must not blame the options. The
    // text searched for runs straight from the file name to "in module" and so cannot match the
    // wording "with these options".
    const test::ProgramResult plain = test::runKeldo(dir.path(), {"--case=lower"}, "\033");
    EXPECT_NE(plain.output.find("No alias can be formed from KELDO.DAT in module"), std::string::npos) << plain.output;
    // A block file that is no block list: refused, nothing opened.
    dir.write("KELDO.DAT", tenWordList);
    dir.write("bad.txt", "ok\none two three\n");
    const test::ProgramResult bad = test::runKeldo(dir.path(), {"--block", "bad.txt"}, "\033");
    // A block file that cannot be read as rules ends with 2, unlike the 1 for options that leave
    // no alias. The message gives the file and the line, here the second, where the three words
    // stand.
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_EQ(bad.errors, "keldo: bad.txt:2: a rule is one word, two words (a lead and a tail) or *text*, not 3 words\n");
    EXPECT_FALSE(fs::exists(dir / "NAMES.TXT"));
}

TEST(NamingOptions, UniqueEndsWhenTheOptionsMakeAliasesAlike) {
    test::ScratchDir dir;
    // Amber Wolf, AMBER Wolf, Amber AMBER and AMBER Amber: two aliases in lower case.
    dir.write("KELDO.DAT", "Amber\r\nAMBER\r\nWolf.\r\n");
    // In lower case the four aliases fold to "amber wolf" and "amber amber". Both are still
    // written before the run fails, and the message then gives 2 as the most that can be asked
    // for.
    const test::ProgramResult result = runLong(dir.path(), {"-n", "5", "-u", "--case=lower"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(linesOf(result.output).size(), 2u) << result.output;
    EXPECT_EQ(result.errors, "keldo: KELDO.DAT: the list gives only 2 different aliases (some are alike as written), "
                             "fewer than the 5 asked for; ask for at most 2\n");
    // One alias alone: Amber Wolf, the tail word never first.
    dir.write("KELDO.DAT", "Amber\r\nWolf.\r\n");
    const test::ProgramResult one = runLong(dir.path(), {"-n", "3", "-u"});
    EXPECT_EQ(one.output, "Amber Wolf\n");
    EXPECT_EQ(one.errors, "keldo: KELDO.DAT: the list gives only 1 different alias, fewer than the 3 asked for; ask for "
                          "at most 1\n");
}

// The key vectors of the man page: each key's state, and its first three aliases of the sample
// list, as the program gives them.
TEST(KeyVectors, TheManPagesVectorsHold) {
    // The vectors are read from the man page's source, so the page and the program cannot drift
    // apart unnoticed. They stand between .EX and .EE right after a marker comment; if the marker
    // is missing, the loop runs to the end of the page and the assertion below fails.
    std::istringstream page(test::readFile(fs::path(KELDO_SOURCE_DIR) / "doc/keldo.1.in"));
    std::string line;
    while (std::getline(page, line) && !line.starts_with(".\\\" key vectors")) {
    }
    ASSERT_TRUE(std::getline(page, line) && line == ".EX");
    int vectors = 0;
    test::ScratchDir dir;
    while (std::getline(page, line) && line != ".EE") {
        // The roff escapes the vectors use.
        for (const auto& [escape, text] : {std::pair<std::string, std::string>{"\\(aq", "'"}, {"\\(:e", "ë"}, {"\\-", "-"}}) {
            // The search resumes after the inserted text, so a replacement is never scanned again.
            // This has to happen before the key is cut out, since a quoted key is recognised by a
            // plain apostrophe.
            for (std::size_t at = line.find(escape); at != std::string::npos; at = line.find(escape, at + text.size())) {
                line.replace(at, escape.size(), text);
            }
        }
        std::string key;
        std::size_t at = 0;
        // A key in quotes may hold blanks but no apostrophe. For a line starting 'a b' 1F, the
        // closing quote is at 4, substr(1, 3) gives a b, and `at` moves to 5, just past the quote.
        // An unquoted key ends at the first blank, which must be there.
        if (line[0] == '\'') {
            at = line.find('\'', 1);
            key = line.substr(1, at - 1);
            ++at;
        } else {
            at = line.find(' ');
            key = line.substr(0, at);
        }
        // After the key come the state in hexadecimal and then, to the end of the line, the
        // aliases separated by "; ". The program's lines are joined in the same way below for the
        // comparison.
        std::istringstream rest(line.substr(at));
        std::string state;
        rest >> state;
        std::string aliases;
        std::getline(rest >> std::ws, aliases);
        SCOPED_TRACE(key);
        EXPECT_EQ(keyState(key), std::stoul(state, nullptr, 16));
        const test::ProgramResult result =
            test::runKeldo(dir.path(), {"-n", "3", "--key", key, "--list", std::string(KELDO_SOURCE_DIR) + "/data/KELDO.DAT"});
        std::string given;
        for (const std::string& alias : linesOf(result.output)) given += (given.empty() ? "" : "; ") + alias;
        EXPECT_EQ(given, aliases);
        ++vectors;
    }
    // Guards against an empty or shortened block in the page, with which the loop would pass
    // having checked little or nothing.
    EXPECT_GE(vectors, 3);
}

// Python's csv and json modules read each record back: the fields as the test composes them.
TEST(Formats, CsvAndJsonReadBackByPython) {
    test::ScratchDir dir;
    // Commas, quotes, a backslash and letters beyond ASCII, in a UTF-8 list.
    dir.write("words.txt", "\"Smith, Jr\"\r\nO\"Hara\r\nback\\slash*\r\nZo\xc3\xab.\r\n\xc3\x89mile\r\nNight\r\n");
    // The quotes around Smith, Jr in the file belong to the list's notation and are not part of
    // the word, while the quote inside O"Hara is.
    const std::vector<std::string> held{"Smith, Jr", "O\"Hara", "back\\slash*", "Zoë.", "Émile", "Night"};
    // A code page 437 list: 82h is é, 01h shows as ☺.
    dir.write("dos.txt", "Caf\x82\r\nIr\x01on\r\nWolf.\r\n");
    const std::vector<std::string> dosShown{"Café", "Ir☺on", "Wolf."};
    struct Case {
        std::string list;
        std::vector<std::string> shownWords;
        std::vector<std::string> held;
    };
    // `held` has the bytes the generator works with and `shownWords` the same words, in the same
    // order, as UTF-8 output should show them. They differ only for the code page 437 list.
    const Case cases[] = {{"words.txt", held, held}, {"dos.txt", dosShown, {"Caf\x82", "Ir\x01on", "Wolf."}}};
    const std::string reader = dir.path() / "read.py";
    // The script is strict about the form as well as the content: CSV must end each line with CRLF
    // and start with the header row. It prints the fields joined by the control character 1Fh,
    // which none of them contains, so the commas and quotes in the data cannot blur the field
    // borders.
    test::writeFile(reader,
                    "import csv, json, sys\n"
                    "data = open(sys.argv[2], encoding='utf-8', newline='').read()\n"
                    "if sys.argv[1] == 'csv':\n"
                    "    assert data.endswith('\\r\\n') and '\\n' not in data.replace('\\r\\n', '')\n"
                    "    rows = list(csv.reader(data.splitlines(keepends=True), strict=True))\n"
                    "    assert rows[0] == ['alias', 'lead', 'tail'], rows[0]\n"
                    "    rows = rows[1:]\n"
                    "else:\n"
                    "    rows = [[o['alias'], o['lead'], o['tail']] for o in map(json.loads, data.splitlines())]\n"
                    "for row in rows:\n"
                    "    print('\\x1f'.join(row))\n");
    for (const Case& c : cases) {
        const WordList list = WordList::fromWords(c.held);
        for (const std::string format : {"csv", "json"}) {
            SCOPED_TRACE(c.list + " " + format);
            // The delimiter itself holds a comma, a blank and a quote, so every alias field needs
            // quoting in CSV and escaping in JSON, whatever its words are.
            const test::ProgramResult result =
                test::runKeldo(dir.path(), {"-n", "40", "--key", "f", "-d", ", \"", "--list", c.list, "--format=" + format});
            ASSERT_EQ(result.exitCode, 0) << result.errors;
            dir.write("out", result.output);
            const test::ProgramResult read = test::runProgram("/usr/bin/python3", dir.path(), {reader, format, "out"});
            ASSERT_EQ(read.exitCode, 0) << read.errors;
            RandomSource random;
            seedFromKey(random, "f");
            std::string expected;
            // Turns a word from the generator into its shown form by its place in `held`. The
            // generator gives words without their marker, so "Wolf" must be found under "Wolf.";
            // the marker is one byte in both forms and is cut from each. A word that is not found
            // becomes "?", which makes the comparison fail.
            const auto shownOf = [&](std::string_view word) {
                for (std::size_t i = 0; i < c.held.size(); ++i) {
                    std::string_view heldWord = c.held[i];
                    std::string_view shownWord = c.shownWords[i];
                    if (heldWord == word) return std::string(shownWord);
                    // Without its marker.
                    if (heldWord.substr(0, heldWord.size() - 1) == word) return std::string(shownWord.substr(0, shownWord.size() - 1));
                }
                return std::string("?");
            };
            for (int i = 0; i < 40; ++i) {
                const AliasWords alias = composeAliasWords(list, random);
                const std::string lead = shownOf(alias.lead), tail = shownOf(alias.tail);
                expected += lead + ", \"" + tail + "\x1f" + lead + "\x1f" + tail + "\n";
            }
            EXPECT_EQ(read.output, expected);
        }
    }
}

// The entropy and the birthday counts of --stats against the aliases of one whole cycle of the
// generator, counted here.
TEST(StatsFigures, TheEntropyAndRepeatCountsAreThoseOfTheCycle) {
    test::ScratchDir dir;
    dir.write("KELDO.DAT", listFile());
    dir.write("blocked.txt", blockFile);
    for (const Asked& asked : {Asked{"plain", {}}, askedCases[0], askedCases[1], askedCases[5]}) {
        SCOPED_TRACE(asked.name);
        const WordList list = WordList::fromWords(words);
        RandomSource random;
        std::optional<std::uint32_t> first;
        std::map<std::string, double> counts;
        double total = 0;
        // The state after the first alias marks the start of the cycle. When it comes round again
        // the cycle has closed, so the loop breaks before counting and the first alias is not
        // counted twice.
        for (;;) {
            const AliasWords alias = composeAliasWords(list, random);
            if (first == random.state()) break;
            if (!first) first = random.state();
            // Ruled-out aliases are left out of `total` too, so the shares below are those among
            // the aliases the program would really give.
            if (const auto line = expected(asked, std::string(alias.lead), std::string(alias.tail))) {
                ++counts[*line];
                ++total;
            }
        }
        // `collision` is the chance that two independent aliases are alike. Four equally likely
        // aliases would give an entropy of 2 bits and a collision of 4 × 1/16 = 1/4.
        double entropy = 0, collision = 0;
        for (const auto& [line, count] : counts) {
            entropy -= count / total * std::log2(count / total);
            collision += (count / total) * (count / total);
        }
        // Finds the largest k for which k aliases hold a repeat with at most the given chance, by
        // the birthday estimate 1 - exp(-collision × k(k-1)/2). With a collision of 1/4 and a
        // chance of 0.5, two aliases give 0.22 and three give 0.53, so the answer is 2. At least
        // one alias must have been counted, because with a collision of 0 the loop would not end.
        const auto most = [collision](double chance) {
            std::uint64_t k = 1;
            while (1 - std::exp(-collision * static_cast<double>(k + 1) * static_cast<double>(k) / 2) <= chance) ++k;
            return k;
        };
        std::vector<std::string> arguments = asked.arguments;
        arguments.push_back("--stats");
        const test::ProgramResult result = runLong(dir.path(), arguments);
        ASSERT_EQ(result.exitCode, 0) << result.errors;
        char entropyLine[64];
        std::snprintf(entropyLine, sizeof entropyLine, "entropy per alias: %.2f bits\n", entropy);
        EXPECT_NE(result.output.find(entropyLine), std::string::npos) << result.output;
        // The line break is part of the text searched for, so that a figure of 12 does not match a
        // printed 123.
        EXPECT_NE(result.output.find("aliases before a repeat is 1% likely: " + std::to_string(most(0.01)) + "\n"),
                  std::string::npos)
            << result.output;
        EXPECT_NE(result.output.find("aliases before a repeat is 50% likely: " + std::to_string(most(0.5)) + "\n"),
                  std::string::npos)
            << result.output;
        EXPECT_NE(result.output.find("pairs reachable: "), std::string::npos);
    }
    // The fingerprint is the list's, whatever the options.
    const test::ProgramResult plain = runLong(dir.path(), {"--stats"});
    const test::ProgramResult blocked = runLong(dir.path(), {"--stats", "--block=blocked.txt"});
    const auto fingerprintOf = [](const std::string& output) {
        const std::size_t at = output.find("fingerprint: ");
        // Takes the 13 characters of the label and the 17 after it.
        return at == std::string::npos ? std::string() : output.substr(at, 30);
    };
    // Without this check, two outputs that both lack a fingerprint would give two empty strings
    // and pass as equal.
    EXPECT_EQ(fingerprintOf(plain.output).size(), 30u);
    EXPECT_EQ(fingerprintOf(plain.output), fingerprintOf(blocked.output));
}

}  // namespace
}  // namespace keldo
