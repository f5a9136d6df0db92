// What an install of this build puts where, under any prefix: the program, which names the sample
// list installed beside it, the sample list, the man page, and the bash completion, whose replies
// are tried with the words bash hands a completion function.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/quoted.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"

namespace keldo {
namespace {

namespace fs = std::filesystem;

// One install only: an install rewrites the build's install manifest, so two at once would
// spoil it.
TEST(InstalledFiles, AnInstallUnderAnyPrefixHoldsTheProgramItsFilesAndItsManual) {
    test::ScratchDir scratch;
    const fs::path prefix = scratch / "my prefix";
    const test::ProgramResult install = test::runProgram(
        KELDO_CMAKE, scratch.path(), {"--install", KELDO_BINARY_DIR, "--prefix", prefix.string()}, "", {},
        std::chrono::seconds(120));
    ASSERT_EQ(install.exitCode, 0) << install.output << install.errors;

    // Nothing of the packages' own (their licences, Debian's documents, the shared-library program).
    EXPECT_EQ(test::filesUnder(prefix), (std::vector<std::string>{"bin/keldo", "share/bash-completion/completions/keldo",
                                                                  "share/keldo/KELDO.DAT", "share/man/man1/keldo.1"}));
    EXPECT_EQ(test::readFile(prefix / "share/keldo/KELDO.DAT"), test::readFile(fs::path(KELDO_SOURCE_DIR) / "data/KELDO.DAT"));
    EXPECT_EQ(test::readFile(prefix / "share/bash-completion/completions/keldo"),
              test::readFile(fs::path(KELDO_SOURCE_DIR) / "doc/keldo.bash-completion"));

    const std::string manPage = test::readFile(prefix / "share/man/man1/keldo.1");
    EXPECT_EQ(manPage.substr(0, manPage.find('\n')), ".TH KELDO 1 \"December 2026\" \"KELDO " KELDO_VERSION "\" \"User Commands\"");
    for (const char* section : {"SYNOPSIS", "OPTIONS", "FILES", "EXIT STATUS", "EXAMPLES"}) {
        EXPECT_NE(manPage.find(std::string("\n.SH ") + section + "\n"), std::string::npos) << section;
    }
    for (const char* unconfigured : {"@PROJECT_", "@KELDO_", "@CMAKE_"}) {
        EXPECT_EQ(manPage.find(unconfigured), std::string::npos) << "a value left unconfigured";
    }

    // The installed program names the sample list installed beside it, wherever the prefix is.
    fs::create_directory(scratch / "empty");
    const test::ProgramResult run = test::runProgram(prefix / "bin/keldo", scratch / "empty", {});
    const std::string sample = quotedName(fs::canonical(prefix / "share/keldo/KELDO.DAT").string());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errors, "keldo: KELDO.DAT: no word list in " + fs::canonical(scratch / "empty").string() +
                              "; copy the sample list " + sample + " here, or run keldo --list " + sample + "\n");

    // --help names the man page installed with it by its path, in a prefix man does not search;
    // as man keldo once MANPATH names the prefix's.
    for (const bool onManPath : {false, true}) {
        std::vector<std::string> arguments{"-u", "MANPATH", "PATH=/usr/bin:/bin"};
        if (onManPath) arguments.push_back("MANPATH=" + (prefix / "share/man").string());
        arguments.insert(arguments.end(), {(prefix / "bin/keldo").string(), "--help"});
        const std::string help = test::runProgram("env", scratch.path(), arguments).output;
        const std::string page = quotedName(fs::canonical(prefix / "share/man/man1/keldo.1").string());
        EXPECT_NE(help.find("\nFull documentation: man " + (onManPath ? std::string("keldo") : page) + "\n"),
                  std::string::npos)
            << help;
    }
}

// What make install hands to CMake, through a stand-in for cmake that only notes its arguments:
// the prefix goes, as one argument whatever its blanks, to the install alone, so the program's
// build and the runs of make run after it know nothing of it.
TEST(InstalledFiles, MakeInstallHandsThePrefixToTheInstallAlone) {
    test::ScratchDir scratch;
    fs::create_directory(scratch / "tools");
    const fs::path calls = scratch / "cmake calls";
    test::writeFile(scratch / "tools/cmake", "#!/bin/sh\n(IFS='\t'; printf '%s\\n' \"$*\") >> \"$KELDO_CMAKE_CALLS\"\n");
    fs::permissions(scratch / "tools/cmake", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    const std::string prefix = (scratch / "my prefix").string();
    const test::ProgramResult make = test::runProgram(
        "make", scratch.path(), {"-s", "-C", KELDO_SOURCE_DIR, "install", "PREFIX=" + prefix}, "",
        {"PATH=" + (scratch / "tools").string() + ":" + (path ? path : ""), "KELDO_CMAKE_CALLS=" + calls.string(),
         "MAKEFLAGS=", "MAKELEVEL="});
    ASSERT_EQ(make.exitCode, 0) << make.output << make.errors;

    std::vector<std::vector<std::string>> commands;
    const std::string noted = test::readFile(calls);
    for (std::size_t at = 0, end; (end = noted.find('\n', at)) != std::string::npos; at = end + 1) {
        std::vector<std::string>& arguments = commands.emplace_back();
        for (std::size_t from = at, to;; from = to + 1) {
            to = std::min(noted.find('\t', from), end);
            arguments.push_back(noted.substr(from, to - from));
            if (to == end) break;
        }
    }
    ASSERT_FALSE(commands.empty()) << make.output << make.errors;
    EXPECT_EQ(commands.back(), (std::vector<std::string>{"--install", "build/program", "--prefix", prefix}));
    for (std::size_t i = 0; i + 1 < commands.size(); ++i) {
        for (const std::string& argument : commands[i]) {
            EXPECT_EQ(argument.find(scratch.path().string()), std::string::npos) << "the build is given " << argument;
        }
    }
}

// The completion's replies for `line` typed at the prompt, which bash hands over split into
// `words` (at blanks and at every character of COMP_WORDBREAKS), sorted and joined by blanks.
std::string repliesFor(const fs::path& folder, const fs::path& completion, const std::string& line,
                       const std::vector<std::string>& words, const std::string& setUp) {
    std::string script = setUp + "\nsource " + quotedName(completion.string()) + "\n" +
                         "COMP_WORDBREAKS=$' \\t\\n\"\\'><=;|&(:'\n" + "COMP_LINE=" + quotedName(line) +
                         "\nCOMP_POINT=${#COMP_LINE}\nCOMP_WORDS=(";
    for (const std::string& word : words) script += quotedName(word) + " ";
    script += ")\nCOMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n_keldo 2>/dev/null\n"
              "printf '%s\\n' \"${COMPREPLY[@]}\" | LC_ALL=C sort | paste -sd' ' -\n";
    test::writeFile(folder / "complete.sh", script);
    std::string replies = test::runProgram("bash", folder, {"complete.sh"}).output;
    if (!replies.empty() && replies.back() == '\n') replies.pop_back();
    return replies;
}

TEST(InstalledFiles, TheCompletionRepliesWithWhatFitsWhereTheCursorIs) {
    struct Case {
        std::string line;
        std::vector<std::string> words;
        std::string replies;  // what bash puts in place of the last word's part after its last break
        std::string setUp = "";  // shell commands before the completion is loaded
    };
    const Case cases[] = {
        {"keldo --enc", {"keldo", "--enc"}, "--encoding="},
        {"keldo --l", {"keldo", "--l"}, "--lf --list="},
        {"keldo --encoding ", {"keldo", "--encoding", ""}, "auto cp1252 cp437 latin1 utf-8"},
        {"keldo --encoding=", {"keldo", "--encoding", "="}, "auto cp1252 cp437 latin1 utf-8"},
        {"keldo --encoding=u", {"keldo", "--encoding", "=", "u"}, "utf-8"},
        {"keldo --enc=c", {"keldo", "--enc", "=", "c"}, "cp1252 cp437"},
        {"keldo --encoding=l", {"keldo", "--encoding", "=", "l"}, "latin1"},
        {"keldo -n 3 --format=", {"keldo", "-n", "3", "--format", "="}, "csv json text"},
        {"keldo --case ", {"keldo", "--case", ""}, "asis lower title upper"},
        {"keldo --block=w", {"keldo", "--block", "=", "w"}, "wolf words.txt"},
        {"keldo --encoding=utf-8 --st", {"keldo", "--encoding", "=", "utf-8", "--st"}, "--stats"},
        {"keldo --at=12:34 --ap", {"keldo", "--at", "=", "12", ":", "34", "--ap"}, "--append"},
        {"keldo -a --fo", {"keldo", "-a", "--fo"}, "--force --format="},
        {"keldo --list=a:b --l", {"keldo", "--list", "=", "a", ":", "b", "--l"}, "--lf --list="},
        {"keldo -n 5 --li", {"keldo", "-n", "5", "--li"}, "--list="},
        {"keldo -n ", {"keldo", "-n", ""}, ""},
        {"keldo -n 5 --d", {"keldo", "-n", "5", "--d"}, "--delimiter="},
        {"keldo -n 5 --u", {"keldo", "-n", "5", "--u"}, "--unique"},
        {"keldo -n 5 -d ", {"keldo", "-n", "5", "-d", ""}, ""},
        {"keldo -n 5 --delimiter=", {"keldo", "-n", "5", "--delimiter", "="}, ""},
        {"keldo -d - w", {"keldo", "-d", "-", "w"}, "wolf words.txt"},
        {"keldo -l w", {"keldo", "-l", "w"}, "wolf words.txt"},
        {"keldo --list=w", {"keldo", "--list", "=", "w"}, "wolf words.txt"},
        {"keldo --list=x:", {"keldo", "--list", "=", "x", ":"}, "1.txt"},
        {"keldo w", {"keldo", "w"}, "wolf words.txt"},
        {"keldo out.txt --a", {"keldo", "out.txt", "--a"}, "--append --ascii --at="},
        {"keldo out.txt -n 5 --a", {"keldo", "out.txt", "-n", "5", "--a"}, "--append --ascii --at="},
        {"keldo out.txt --a", {"keldo", "out.txt", "--a"}, "", "export POSIXLY_CORRECT="},
        {"keldo -a --a", {"keldo", "-a", "--a"}, "--append --ascii --at=", "export POSIXLY_CORRECT="},
        {"keldo -- --l", {"keldo", "--", "--l"}, ""},
    };
    // The file that is installed (the test above sees to that).
    const fs::path completion = fs::path(KELDO_SOURCE_DIR) / "doc" / "keldo.bash-completion";
    test::ScratchDir folder;
    folder.write("words.txt", "");
    folder.write("x:1.txt", "");
    fs::create_directory(folder / "wolf");
    for (const Case& c : cases) {
        EXPECT_EQ(repliesFor(folder.path(), completion, c.line, c.words, c.setUp), c.replies)
            << "[" << c.line << "] " << c.setUp;
    }
}

}  // namespace
}  // namespace keldo
