// Run errors that a list brings about: what they name, and what still goes out before them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "generator/alias.h"
#include "generator/random_source.h"
#include "support/program_run.h"
#include "support/pty_terminal.h"
#include "support/scratch_dir.h"
#include "wordlist/word_list.h"

namespace keldo {
namespace {

// Two words whose pair is longer than an alias may be, among short ones that pair well: the count
// composes good aliases until the generator draws the two long ones together.
TEST(RunErrors, TheAliasesComposedBeforeARunErrorArePrinted) {
    const std::vector<std::string> words{"Amber", "Iron", "Night", "Velvet", std::string(16400, 'x'),
                                         std::string(16400, 'y')};
    std::string list;
    for (const std::string& word : words) list += word + "\r\n";
    test::ScratchDir scratch;
    scratch.write("long.txt", list);

    // The aliases before the first too long one, as the generator gives them.
    const WordList table = WordList::fromWords(words);
    RandomSource random;
    seedFromClock(random, TimeOfDay{12, 34, 56, 0});
    std::string expected;
    std::size_t good = 0;
    for (;; ++good) {
        const AliasWords alias = composeAliasWords(table, random);
        if (alias.lead.size() + alias.tail.size() > 32766) break;
        expected += std::string(alias.lead) + " " + std::string(alias.tail) + "\n";
    }
    ASSERT_GT(good, 0u) << "the first alias is already too long: pick another second";
    ASSERT_LT(good, 1000u);

    const test::ProgramResult result = test::runKeldo(scratch.path(), {"-n", "1000", "--at", "12:34:56", "--list", "long.txt"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output, expected);
    EXPECT_NE(result.errors.find("too long to stand together"), std::string::npos) << result.errors;
}

// Error 80, our own, names the list the run read, in its report and in its line, whether the list
// lacks the words for a pair or the generator never draws two of them together.
TEST(RunErrors, NoAliasCanBeFormedNamesTheListTheRunRead) {
    std::string neverTogether = "Amber\r\nIron\r\n";
    for (int i = 2; i < 16383; ++i) neverTogether += "Rusty@\r\n";
    struct Case {
        const char* name;
        std::string list;
        std::vector<std::string> mode;  // empty: the screen run
        std::string report;
        std::string errors;
    };
    const Case cases[] = {
        {"one usable word", "Solo\r\nNo@\r\n", {}, "\r\nNo alias can be formed from words.txt in module KELDO    at address 0002:0000\r\n",
         "keldo: words.txt: no alias can be formed: the list has fewer than two words that do not end in '@' (1 of 2)\n"},
        {"never drawn together", neverTogether, {}, "\r\nNo alias can be formed from words.txt in module KELDO    at address 0006:0000\r\n",
         "keldo: words.txt: no alias can be formed: the generator never draws two of the usable words together\n"},
        {"never drawn together, -n", neverTogether, {"-n", "3"}, "",
         "keldo: words.txt: no alias can be formed: the generator never draws two of the usable words together\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchDir scratch;
        std::filesystem::create_directory(scratch / "sub");
        scratch.write("sub/words.txt", c.list);
        std::vector<std::string> arguments = c.mode;
        arguments.insert(arguments.end(), {"--list", "sub/words.txt"});
        const test::ProgramResult result = test::runKeldo(scratch.path(), arguments);
        EXPECT_EQ(result.exitCode, 1);
        // A screen run's title goes before its report, as plain text.
        EXPECT_TRUE(result.output.ends_with(c.report)) << result.output;
        if (c.report.empty()) {
            EXPECT_EQ(result.output, "");
        }
        std::string errors = c.errors;
        errors.replace(errors.find("words.txt"), 9, "sub/words.txt");
        EXPECT_EQ(result.errors, errors);
    }
}

}  // namespace
}  // namespace keldo
