// The lines the program says about a list it reads as it was told to but that is probably not
// what it is read as, in every mode that loads a list, and the lines of a list it cannot open.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/pty_terminal.h"
#include "support/scratch_dir.h"

namespace keldo {
namespace {

using namespace std::string_literals;

// The characters of the examples are shown as they are where the locale's are UTF-8.
const std::vector<std::string> utf8Locale{"LC_ALL=C.UTF-8"};

struct HintCase {
    const char* name;
    std::string list;  // words.txt
    std::vector<std::string> arguments;
    std::string hint;  // after "keldo: words.txt: "; empty for none
};

std::vector<HintCase> hintCases() {
    const std::string latin1 = "Amber\r\ncaf\xE9\r\nM\xFCller\r\nStra\xDF" "e\r\n\xE9l\xE8ve\r\ngar\xE7on\r\nNa\xEFve*\r\nWolf.\r\n";
    return {
        {"ISO 8859-1, German and French", latin1, {},
         "its bytes look like ISO 8859-1 text ('café', 'Müller'), not code page 437: --encoding=latin1 reads them so"},
        {"ISO 8859-1 named so", latin1, {"--encoding=latin1"}, ""},
        {"code page 1252: curly quotes and the euro",
         "\x93" "Ace\x94\r\ndon\x92t\r\n5\x80\r\ncaf\xE9\r\nM\xFCller\r\nna\xEFve\r\nIron\r\n", {},
         "its bytes look like Windows code page 1252 text ('“Ace”', 'don’t'), not code page 437: --encoding=cp1252 "
         "reads them so"},
        {"code page 437 with accented letters",
         "Amber\r\ncaf\x82\r\nM\x81ller\r\nStra\xE1" "e\r\nB\x84" "cker\r\n\x82l\x8Ave\r\ngar\x87on\r\nEspa\xA4" "a\r\n", {},
         ""},
        {"the sample list", test::readFile(std::string(KELDO_SOURCE_DIR) + "/data/KELDO.DAT"), {}, ""},
        {"UTF-8", "Amber\r\ncaf\xC3\xA9\r\nM\xC3\xBC" "ller\r\n", {}, ""},
        {"a binary file", "\x01\x02\x83\x04\x05\x06\r\n\x07\x08\x84\x0B\x0C\x0E\r\n\x0F\x10\x11\x85\x12\x13\r\n", {},
         "it does not look like a text file (15 of the 18 bytes of its words are control characters): name a word "
         "list, a text file of one word a line"},
        {"a file with NUL bytes", "\0asm\x01\0\0\0\r\nAdd\0\0\r\nIron\r\n"s, {},
         "it does not look like a text file (it holds 6 NUL bytes): name a word list, a text file of one word a line"},
        {"binary after the end mark", "Amber\r\nIron\r\nWolf\r\n\x1A\0asm\x01\0\0\0\x01\x07\xE9\xFC"s + latin1, {}, ""},
    };
}

std::string lineOf(const HintCase& c) { return c.hint.empty() ? "" : "keldo: words.txt: " + c.hint + "\n"; }

std::vector<std::string> withList(const HintCase& c, std::vector<std::string> mode) {
    mode.insert(mode.end(), {"--list", "words.txt"});
    mode.insert(mode.end(), c.arguments.begin(), c.arguments.end());
    return mode;
}

TEST(ListHints, StatsSayTheHintAmongTheWarnings) {
    for (const HintCase& c : hintCases()) {
        SCOPED_TRACE(c.name);
        test::ScratchDir dir;
        dir.write("words.txt", c.list);
        const test::ProgramResult result = test::runKeldo(dir.path(), withList(c, {"--stats"}), "", utf8Locale);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_TRUE(result.output.starts_with("words: ")) << result.output;
        EXPECT_EQ(result.errors, lineOf(c));
    }
}

TEST(ListHints, CountSaysTheHintBeforeItsAliases) {
    for (const HintCase& c : hintCases()) {
        SCOPED_TRACE(c.name);
        test::ScratchDir dir;
        dir.write("words.txt", c.list);
        const test::ProgramResult result = test::runKeldo(dir.path(), withList(c, {"-n", "3"}), "", utf8Locale);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 3) << result.output;
        EXPECT_EQ(result.errors, lineOf(c));
    }
}

// With standard output and standard error in one file, the line stands before the first screen.
TEST(ListHints, AScreenRunSaysTheHintBeforeTheScreenOpens) {
    for (const HintCase& c : hintCases()) {
        SCOPED_TRACE(c.name);
        test::ScratchDir dir;
        dir.write("words.txt", c.list);
        std::string command = "exec '" + test::keldoProgram().string() + "'";
        for (const std::string& argument : withList(c, {})) command += " '" + argument + "'";
        const test::ProgramResult result =
            test::runProgram("/bin/sh", dir.path(), {"-c", command + " 2>&1"}, "\x1b", utf8Locale);
        EXPECT_EQ(result.exitCode, 0);
        const std::string line = lineOf(c);
        EXPECT_EQ(result.output.substr(0, line.size()), line);
        EXPECT_NE(result.output.find("Random Alias Generator", line.size()), std::string::npos) << result.output;
        EXPECT_EQ(result.output.find("keldo: ", line.size()), std::string::npos) << "one line only";
    }
}

// On a terminal the line is said on the normal screen, before the run takes the terminal over:
// it is still there when the run has handed the terminal back.
TEST(ListHints, OnATerminalTheHintStaysOnTheNormalScreen) {
    const HintCase latin1 = hintCases().front();
    test::ScratchDir dir;
    dir.write("words.txt", latin1.list);
    test::PtyOptions options;
    options.argv = {test::keldoProgram().string(), "--list", "words.txt"};
    options.workingDirectory = dir.path();
    test::PtyTerminal terminal(options);
    ASSERT_TRUE(terminal.waitUntil([](const test::PtyTerminal& t) {
        return t.altScreen() && t.screenText().find("<Esc> to exit") != std::string::npos;
    })) << terminal.screenText();
    EXPECT_EQ(terminal.screenText().find("keldo: "), std::string::npos) << terminal.screenText();
    terminal.send("\x1b");
    const auto status = terminal.waitExit(10000);
    ASSERT_TRUE(status && status->exited) << terminal.screenText();
    EXPECT_EQ(status->code, 0);
    EXPECT_FALSE(terminal.altScreen());
    // The line takes two rows.
    std::string shown = terminal.rowText(1) + terminal.rowText(2);
    shown.erase(shown.find_last_not_of(' ') + 1);
    EXPECT_EQ(shown + "\n", lineOf(latin1)) << terminal.screenText();
}

// A list that is not there is missing, and said so with the sample list to copy; any other list
// that cannot be opened gets the system's reason, in the screen run as in the modes without one.
TEST(ListHints, AListThatCannotBeOpenedSaysWhy) {
    struct Case {
        const char* name;
        void (*make)(const test::ScratchDir& dir);
        std::vector<std::string> arguments;
        std::string errors;  // with FOLDER for the scratch folder's path
    };
    const std::string sample = test::builtSampleList();
    const std::string tooLong(300, 'n');
    const Case cases[] = {
        {"no list", [](const test::ScratchDir&) {}, {},
         "keldo: KELDO.DAT: no word list in FOLDER; copy the sample list " + sample + " here, or run keldo --list " +
             sample + "\n"},
        {"KELDO.DAT in a loop of links",
         [](const test::ScratchDir& dir) {
             std::filesystem::create_symlink("loop", dir / "KELDO.DAT");
             std::filesystem::create_symlink("loop", dir / "loop");
         },
         {}, "keldo: KELDO.DAT: Too many levels of symbolic links\n"},
        {"KELDO.DAT a link to nothing",
         [](const test::ScratchDir& dir) { std::filesystem::create_symlink("gone", dir / "KELDO.DAT"); }, {},
         "keldo: KELDO.DAT: No such file or directory\n"},
        {"a named list in a loop of links",
         [](const test::ScratchDir& dir) { std::filesystem::create_symlink("loop", dir / "loop"); }, {"--list", "loop"},
         "keldo: loop: Too many levels of symbolic links\n"},
        {"a named list with a name too long", [](const test::ScratchDir&) {}, {"--list", tooLong},
         "keldo: " + tooLong + ": File name too long\n"},
    };
    for (const Case& c : cases) {
        test::ScratchDir dir;
        c.make(dir);
        std::string errors = c.errors;
        if (const std::size_t at = errors.find("FOLDER"); at != std::string::npos) {
            errors.replace(at, 6, std::filesystem::canonical(dir.path()).string());
        }
        for (const std::vector<std::string>& mode : {std::vector<std::string>{}, std::vector<std::string>{"-n", "3"},
                                                     std::vector<std::string>{"--stats"}}) {
            SCOPED_TRACE(std::string(c.name) + (mode.empty() ? "" : ", " + mode[0]));
            std::vector<std::string> arguments = mode;
            arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
            const test::ProgramResult result = test::runKeldo(dir.path(), arguments, "\x1b");
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_EQ(result.output, mode.empty() ? "\r\nFile not found in module KELDO    at address 0002:0000\r\n" : "");
            EXPECT_EQ(result.errors, errors);
        }
    }
}

}  // namespace
}  // namespace keldo
