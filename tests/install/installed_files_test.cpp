// What an install of this build puts where: the program, the sample list, the man page that names
// both installed files where they really are, and the bash completion, whose replies are tried
// with the words bash hands a completion function.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace keldo {
namespace {

namespace fs = std::filesystem;

std::string shellQuoted(std::string_view text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

// Standard output of the shell command `command`.
std::string outputOf(const std::string& command) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return output;
    char bytes[4096];
    std::size_t got;
    while ((got = std::fread(bytes, 1, sizeof bytes, pipe)) > 0) output.append(bytes, got);
    ::pclose(pipe);
    return output;
}

// Installs this build under `destination`, as a packager does (DESTDIR).
void installInto(const fs::path& destination) {
    const std::string command = "DESTDIR=" + shellQuoted(destination.string()) + " " + shellQuoted(KELDO_CMAKE) +
                                " --install " + shellQuoted(KELDO_BINARY_DIR) + " > " +
                                shellQuoted((destination / "install.log").string()) + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << test::readFile(destination / "install.log");
}

fs::path under(const fs::path& destination, const std::string& installedPath) {
    return destination / fs::path(installedPath).relative_path();
}

TEST(InstalledFiles, TheManPageNamesTheInstalledFilesWhereTheyAre) {
    test::ScratchDir destination;
    installInto(destination.path());
    EXPECT_TRUE(fs::is_regular_file(under(destination.path(), KELDO_INSTALLED_PROGRAM)));
    EXPECT_EQ(test::readFile(under(destination.path(), KELDO_SAMPLE_LIST)),
              test::readFile(fs::path(KELDO_SOURCE_DIR) / "data" / "KELDO.DAT"));
    EXPECT_EQ(test::readFile(under(destination.path(), KELDO_COMPLETION_FILE)),
              test::readFile(fs::path(KELDO_SOURCE_DIR) / "doc" / "keldo.bash-completion"));

    const std::string manPage = test::readFile(under(destination.path(), KELDO_MAN_PAGE));
    ASSERT_FALSE(manPage.empty()) << KELDO_MAN_PAGE;
    for (const char* section : {"SYNOPSIS", "OPTIONS", "FILES", "EXIT STATUS", "EXAMPLES"}) {
        EXPECT_NE(manPage.find(std::string("\n.SH ") + section + "\n"), std::string::npos) << section;
    }
    EXPECT_NE(manPage.find("\n.I " KELDO_SAMPLE_LIST "\n"), std::string::npos) << "FILES names the sample list";
    EXPECT_NE(manPage.find("\n.I " KELDO_COMPLETION_FILE "\n"), std::string::npos) << "FILES names the completion";
    EXPECT_EQ(manPage.find("@KELDO_"), std::string::npos) << "a path left unconfigured";
}

// The completion's replies for `line` typed at the prompt, which bash hands over split into
// `words` (at blanks and at every character of COMP_WORDBREAKS), sorted and joined by blanks.
std::string repliesFor(const fs::path& folder, const fs::path& completion, const std::string& line,
                       const std::vector<std::string>& words, const std::string& setUp) {
    std::string script = setUp + "\nsource " + shellQuoted(completion.string()) + "\n" +
                         "COMP_WORDBREAKS=$' \\t\\n\"\\'><=;|&(:'\n" + "COMP_LINE=" + shellQuoted(line) +
                         "\nCOMP_POINT=${#COMP_LINE}\nCOMP_WORDS=(";
    for (const std::string& word : words) script += shellQuoted(word) + " ";
    script += ")\nCOMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n_keldo 2>/dev/null\n"
              "printf '%s\\n' \"${COMPREPLY[@]}\" | LC_ALL=C sort | paste -sd' ' -\n";
    test::writeFile(folder / "complete.sh", script);
    std::string replies = outputOf("cd " + shellQuoted(folder.string()) + " && bash complete.sh");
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
        {"keldo --encoding ", {"keldo", "--encoding", ""}, "auto cp437 utf-8"},
        {"keldo --encoding=", {"keldo", "--encoding", "="}, "auto cp437 utf-8"},
        {"keldo --encoding=u", {"keldo", "--encoding", "=", "u"}, "utf-8"},
        {"keldo --enc=c", {"keldo", "--enc", "=", "c"}, "cp437"},
        {"keldo --encoding=utf-8 --st", {"keldo", "--encoding", "=", "utf-8", "--st"}, "--stats"},
        {"keldo --at=12:34 --ap", {"keldo", "--at", "=", "12", ":", "34", "--ap"}, "--append"},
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
        {"keldo out.txt --a", {"keldo", "out.txt", "--a"}, "--append --at="},
        {"keldo out.txt -n 5 --a", {"keldo", "out.txt", "-n", "5", "--a"}, "--append --at="},
        {"keldo out.txt --a", {"keldo", "out.txt", "--a"}, "", "export POSIXLY_CORRECT="},
        {"keldo -a --a", {"keldo", "-a", "--a"}, "--append --at=", "export POSIXLY_CORRECT="},
        {"keldo -- --l", {"keldo", "--", "--l"}, ""},
    };
    // The file that is installed (the test above sees to that); one install at a time, since an
    // install rewrites the build's install manifest.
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
