// The docs kept true: every command that README.md and the man page's EXAMPLES show is run against
// the built program, in a scratch folder, and must end as the docs say.
//
// The commands are taken from the docs themselves, so that a new example is run without a change
// here: in README.md each ```sh block, in the man page each .EX/.EE block of EXAMPLES. A block
// whose lines begin with "$ " is a transcript: those lines are the commands, the lines after each
// its exact standard output (unless the comment below gives a pattern for standard output
// instead). In any other block every line that is neither empty nor a comment is a command.
//
// Just before each block a comment says what each of its commands gives, one line each, in order
// ("<!-- examples" ... "-->" in Markdown, ".\" examples" and then ".\" ..." lines in roff):
//
//     exit 0; makes PARTY.TXT, pages.txt; output /^Captain Amber\n/; errors /^$/
//     exit 0
//     not run: why the suite cannot run it (it needs a person at a terminal, it installs ...)
//
// No command runs before someone has said what it may do: a block without the comment fails the
// suite, and nothing of it is run. "examples in an empty folder" starts the block in a folder of
// its own with nothing in it; every other block finds the ten-word list there as KELDO.DAT and as
// words.txt. That folder is HOME too. "examples with the JavaScript module" finds the module
// there too, as node_modules/keldo, as `npm install` of its package puts it; those blocks run in
// a test of their own, skipped when the module is not built (make jsmodule), unless
// KELDO_REQUIRE_JS_MODULE is set. A Markdown block of any kind after "<!-- file NAME -->" is not
// run: its text is written as NAME into the folder of the next ```sh block. Each command reads Esc on its standard input, as if the user
// left the screen at once; its standard output and error are read back, and it is ended, with all
// it started, after 30 seconds. The sample list where a package or make install puts it stands for
// the tree's data/KELDO.DAT.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/program_run.h"
#include "support/scratch_dir.h"
#include "support/worked_list.h"

namespace keldo {
namespace {

namespace fs = std::filesystem;

struct Expected {
    std::optional<std::string> notRun;  // the reason
    int exitCode = 0;
    std::vector<std::string> files;
    std::optional<std::string> output;  // a pattern standard output must match
    std::optional<std::string> errors;  // one for standard error
    std::optional<std::string> transcript;  // standard output, exactly
};

struct Example {
    std::string where;  // "README.md:113"
    std::string command;
    Expected expected;
};

struct File {
    std::string name;
    std::string text;
};

struct Block {
    std::string where;
    bool emptyFolder = false;
    bool javascriptModule = false;
    bool marked = false;  // the comment before it says what its commands give
    std::vector<Example> examples;
    std::vector<File> files;  // written into its folder before its commands run
};

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

std::string trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

// One line of a marker comment; `problem` says what is wrong with it.
Expected parseExpected(const std::string& line, std::string& problem) {
    Expected expected;
    if (line.starts_with("not run:")) {
        expected.notRun = trimmed(line.substr(8));
        if (expected.notRun->empty()) problem = "'not run' without a reason";
        return expected;
    }
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == ';')) ++at;
        if (at >= line.size()) break;
        const std::string_view rest = std::string_view(line).substr(at);
        if (rest.starts_with("exit ")) {
            std::size_t length = 0;
            expected.exitCode = std::stoi(std::string(rest.substr(5)), &length);
            at += 5 + length;
        } else if (rest.starts_with("makes ")) {
            const std::size_t end = std::min(line.find(';', at), line.size());
            for (std::size_t name = at + 6; name < end;) {
                const std::size_t comma = std::min(line.find(',', name), end);
                expected.files.push_back(trimmed(line.substr(name, comma - name)));
                name = comma + 1;
            }
            at = end;
        } else if (rest.starts_with("output /") || rest.starts_with("errors /")) {
            // The pattern runs to the last slash before the end of the line or a semicolon.
            const std::size_t start = at + 8;
            std::size_t end = std::string::npos;
            for (std::size_t slash = line.find('/', start); slash != std::string::npos; slash = line.find('/', slash + 1)) {
                const std::size_t next = line.find_first_not_of(' ', slash + 1);
                if (next == std::string::npos || line[next] == ';') {
                    end = slash;
                    break;
                }
            }
            if (end == std::string::npos) {
                problem = "a pattern without its closing slash";
                return expected;
            }
            (rest.starts_with("output") ? expected.output : expected.errors) = line.substr(start, end - start);
            at = end + 1;
        } else {
            problem = "cannot read '" + std::string(rest) + "'";
            return expected;
        }
    }
    return expected;
}

// The commands of a block's lines, with the expectations of its marker (if any) applied.
void addCommands(Block& block, const std::vector<std::pair<int, std::string>>& lines, const std::string& file,
                 const std::optional<std::vector<std::string>>& marker) {
    bool transcript = false;
    for (const auto& [number, line] : lines) transcript = transcript || line.starts_with("$ ");
    for (const auto& [number, line] : lines) {
        const std::string where = file + ":" + std::to_string(number);
        if (transcript) {
            if (line.starts_with("$ ")) {
                block.examples.push_back({where, line.substr(2), {}});
                block.examples.back().expected.transcript = "";
            } else if (!block.examples.empty()) {
                *block.examples.back().expected.transcript += line + "\n";
            }
            continue;
        }
        const std::string command = trimmed(line);
        if (command.empty() || command.starts_with("#")) continue;
        block.examples.push_back({where, command, {}});
    }
    if (!marker) return;
    block.marked = true;
    if (marker->size() != block.examples.size()) {
        ADD_FAILURE() << block.where << ": the comment before the block says what " << marker->size()
                      << " commands give, the block shows " << block.examples.size();
        return;
    }
    for (std::size_t i = 0; i < marker->size(); ++i) {
        std::string problem;
        Expected expected = parseExpected((*marker)[i], problem);
        if (!problem.empty()) ADD_FAILURE() << block.where << ": " << problem << ": " << (*marker)[i];
        if (block.examples[i].expected.transcript) expected.transcript = block.examples[i].expected.transcript;
        block.examples[i].expected = expected;
    }
}

// The ```sh blocks of a Markdown text.
std::vector<Block> markdownBlocks(const std::string& text, const std::string& file) {
    std::vector<Block> blocks;
    const std::vector<std::string> lines = linesOf(text);
    std::optional<std::vector<std::string>> marker;
    bool emptyFolder = false;
    bool javascriptModule = false;
    std::string markerWhere;
    // The name of the next block's file, and the files for the next ```sh block.
    std::optional<std::string> fileName;
    std::vector<File> files;
    std::string fileWhere;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string line = trimmed(lines[i]);
        if (line.starts_with("<!-- examples")) {
            marker.emplace();
            markerWhere = file + ":" + std::to_string(i + 1);
            emptyFolder = line.find("in an empty folder") != std::string::npos;
            javascriptModule = line.find("with the JavaScript module") != std::string::npos;
            while (++i < lines.size() && trimmed(lines[i]) != "-->") marker->push_back(trimmed(lines[i]));
            continue;
        }
        if (line.starts_with("<!-- file ") && line.ends_with(" -->")) {
            fileName = trimmed(line.substr(10, line.size() - 14));
            fileWhere = file + ":" + std::to_string(i + 1);
            continue;
        }
        if (!line.starts_with("```")) {
            if (!line.empty() && marker) {
                ADD_FAILURE() << markerWhere << ": the examples comment does not stand before a ```sh block";
                marker.reset();
            }
            if (!line.empty() && fileName) {
                ADD_FAILURE() << fileWhere << ": the file comment does not stand before a block";
                fileName.reset();
            }
            continue;
        }
        const bool shell = line == "```sh";
        const std::size_t indent = lines[i].find('`');
        Block block{file + ":" + std::to_string(i + 1), emptyFolder, javascriptModule, false, {}, {}};
        std::vector<std::pair<int, std::string>> body;
        while (++i < lines.size() && trimmed(lines[i]) != "```") {
            body.emplace_back(static_cast<int>(i + 1), lines[i].substr(std::min(indent, lines[i].size())));
        }
        if (fileName) {
            if (marker) ADD_FAILURE() << markerWhere << ": the examples comment stands before a file's block";
            std::string text;
            for (const auto& [number, bodyLine] : body) text += bodyLine + "\n";
            files.push_back({*fileName, text});
            fileName.reset();
        } else if (shell) {
            addCommands(block, body, file, marker);
            block.files = std::move(files);
            files.clear();
            blocks.push_back(block);
        } else if (marker) {
            ADD_FAILURE() << markerWhere << ": the examples comment stands before a block that is not ```sh";
        }
        marker.reset();
        emptyFolder = false;
        javascriptModule = false;
    }
    if (!files.empty()) ADD_FAILURE() << fileWhere << ": no ```sh block after the file's block";
    return blocks;
}

// A line of roff as the page shows it, for the escapes the examples use.
std::string unescapeRoff(std::string_view line) {
    std::string text;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '\\' || i + 1 == line.size()) {
            text += line[i];
            continue;
        }
        const char next = line[++i];
        if (next == '-') {
            text += '-';
        } else if (next == 'e') {
            text += '\\';
        } else if (next == ' ') {
            text += ' ';
        } else if (next == '&' || next == '|') {
        } else if (next == '(' && i + 2 < line.size()) {
            const std::string_view name = line.substr(i + 1, 2);
            text += name == "aq" ? "'" : name == "dq" ? "\"" : "\\(" + std::string(name);
            i += 2;
        } else {
            ADD_FAILURE() << "an escape the examples test does not know: \\" << next << " in " << line;
        }
    }
    return text;
}

// The .EX blocks of a man page's EXAMPLES.
std::vector<Block> manPageBlocks(const std::string& text, const std::string& file) {
    std::vector<Block> blocks;
    const std::vector<std::string> lines = linesOf(text);
    bool inExamples = false;
    std::optional<std::vector<std::string>> marker;
    bool emptyFolder = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.starts_with(".SH")) inExamples = line == ".SH EXAMPLES";
        if (!inExamples) continue;
        if (line.starts_with(".\\\" examples")) {
            marker.emplace();
            emptyFolder = line.find("in an empty folder") != std::string::npos;
            while (i + 1 < lines.size() && lines[i + 1].starts_with(".\\\" ")) marker->push_back(trimmed(lines[++i].substr(3)));
            continue;
        }
        if (line != ".EX") continue;
        Block block{file + ":" + std::to_string(i + 1), emptyFolder, false, false, {}, {}};
        std::vector<std::pair<int, std::string>> body;
        while (++i < lines.size() && lines[i] != ".EE") body.emplace_back(static_cast<int>(i + 1), unescapeRoff(lines[i]));
        addCommands(block, body, file, marker);
        blocks.push_back(block);
        marker.reset();
        emptyFolder = false;
    }
    return blocks;
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

std::string shownOutputs(const test::ProgramResult& result) {
    return "\n--- standard output:\n" + result.output.substr(0, 2000) + "\n--- standard error:\n" +
           result.errors.substr(0, 2000);
}

// Runs every command of `blocks` and checks what each gives; returns how many ran.
int runBlocks(const std::vector<Block>& blocks) {
    const std::string programFolder = fs::path(KELDO_PROGRAM).parent_path().string();
    const char* path = std::getenv("PATH");
    const std::vector<std::string> commonEnvironment{"PATH=" + programFolder + ":" + (path ? path : "/usr/bin:/bin"),
                                                     "LC_ALL=C.UTF-8"};
    const std::string sampleList = (fs::path(KELDO_SOURCE_DIR) / "data" / "KELDO.DAT").string();
    int ran = 0;
    for (const Block& block : blocks) {
        if (!block.marked) {
            ADD_FAILURE() << block.where
                          << ": no comment before the block says what its commands give (or why they are not run), "
                             "so none of them is run";
            continue;
        }
        test::ScratchDir dir;
        if (!block.emptyFolder) {
            dir.write("KELDO.DAT", tenWordList);
            dir.write("words.txt", tenWordList);
        }
        for (const File& file : block.files) dir.write(file.name, file.text);
        if (block.javascriptModule) {
            fs::create_directory(dir / "node_modules");
            fs::create_directory_symlink(KELDO_JS_MODULE_DIR, dir / "node_modules" / "keldo");
        }
        for (const Example& example : block.examples) {
            SCOPED_TRACE(example.where + ": " + example.command);
            const Expected& expected = example.expected;
            if (expected.notRun) continue;
            std::string command = example.command;
            for (const std::string_view prefix : {"/usr", "/usr/local"}) {
                replaceAll(command, std::string(prefix) + "/share/keldo/KELDO.DAT", sampleList);
            }
            // The environment's own settings of the command line and the screen are not the docs'.
            std::vector<std::string> environment = commonEnvironment;
            environment.push_back("HOME=" + dir.path().string());
            const test::ProgramResult result = test::runProgram(
                "env", dir.path(), {"-u", "POSIXLY_CORRECT", "-u", "NO_COLOR", "bash", "-c", command}, "\x1b",
                environment);
            ++ran;
            EXPECT_EQ(result.exitCode, expected.exitCode) << shownOutputs(result);
            for (const std::string& file : expected.files) {
                EXPECT_TRUE(fs::exists(dir / file)) << file << " was not made" << shownOutputs(result);
            }
            // A transcript shows what a person sees. Its lines are standard output, unless the
            // comment gives a pattern for that instead: where they hold more than the suite can
            // know (the folder's name) or a line of standard error. A pattern for standard error
            // alone leaves the transcript to be checked.
            if (expected.transcript && !expected.output) {
                EXPECT_EQ(result.output, *expected.transcript);
            }
            if (expected.output) {
                EXPECT_TRUE(std::regex_search(result.output, std::regex(*expected.output)))
                    << "standard output does not match /" << *expected.output << "/" << shownOutputs(result);
            }
            if (expected.errors) {
                EXPECT_TRUE(std::regex_search(result.errors, std::regex(*expected.errors)))
                    << "standard error does not match /" << *expected.errors << "/" << shownOutputs(result);
            }
        }
    }
    return ran;
}

// The README's blocks that need the JavaScript module (`with`) or not.
std::vector<Block> readmeBlocks(bool withModule) {
    const std::string readme = test::readFile(fs::path(KELDO_SOURCE_DIR) / "README.md");
    EXPECT_FALSE(readme.empty());
    std::vector<Block> blocks = markdownBlocks(readme, "README.md");
    std::erase_if(blocks, [withModule](const Block& block) { return block.javascriptModule != withModule; });
    return blocks;
}

TEST(DocExamples, EveryCommandOfTheReadmeRunsAsItSays) {
    EXPECT_GT(runBlocks(readmeBlocks(false)), 0) << "no command found in README.md";
}

TEST(DocExamples, EveryCommandOfTheReadmeWithTheJavaScriptModuleRunsAsItSays) {
    const std::vector<Block> blocks = readmeBlocks(true);
    ASSERT_FALSE(blocks.empty()) << "no example of the JavaScript module in README.md";
    if (!fs::exists(fs::path(KELDO_JS_MODULE_DIR) / "core.wasm")) {
        const char* required = std::getenv("KELDO_REQUIRE_JS_MODULE");
        if (required != nullptr && *required != '\0') FAIL() << "no JavaScript module in " << KELDO_JS_MODULE_DIR;
        GTEST_SKIP() << "no JavaScript module in " << KELDO_JS_MODULE_DIR << " (make jsmodule builds it)";
    }
    EXPECT_GT(runBlocks(blocks), 0);
}

// The words that follow the first `start` in `text` from `from` on, up to the next `stop`
// character (a list in a shell script may go on over several lines); empty without a `start`.
std::set<std::string> wordsAfter(const std::string& text, const std::string& start, char stop, std::size_t from = 0) {
    std::set<std::string> words;
    const std::size_t at = text.find(start, from);
    if (at == std::string::npos) return words;
    const std::size_t first = at + start.size();
    std::istringstream list(text.substr(first, text.find(stop, first) - first));
    for (std::string word; list >> word;) words.insert(word);
    return words;
}

// The README's line of packages names every package a build or test needs, as the script that
// installs them for make test knows them, and nothing beyond what that script may install.
TEST(DocExamples, TheReadmesPackagesAreThoseMakeTestInstalls) {
    const std::string readme = test::readFile(fs::path(KELDO_SOURCE_DIR) / "README.md");
    const std::string script = test::readFile(fs::path(KELDO_SOURCE_DIR) / ".ci" / "install-packages");
    const std::set<std::string> named = wordsAfter(readme, "\nsudo apt-get install ", '\n');
    // The native build's lists follow the page's, after the script's "else".
    const std::size_t native = script.find("\nelse\n");
    ASSERT_NE(native, std::string::npos) << "no else in .ci/install-packages";
    const std::set<std::string> needed = wordsAfter(script, "needed=(", ')', native);
    const std::set<std::string> wanted = wordsAfter(script, "wanted=(", ')', native);
    ASSERT_FALSE(named.empty()) << "no sudo apt-get install line in README.md";
    ASSERT_FALSE(needed.empty()) << "no needed=( list in .ci/install-packages";
    for (const std::string& package : needed) EXPECT_TRUE(named.contains(package)) << package << " is not in the README";
    for (const std::string& package : named) {
        EXPECT_TRUE(needed.contains(package) || wanted.contains(package))
            << package << " is in the README but .ci/install-packages does not install it";
    }
}

TEST(DocExamples, EveryCommandOfTheManPageExamplesRunsAsItSays) {
    const std::string manPage = test::readFile(KELDO_BUILT_MAN_PAGE);
    ASSERT_FALSE(manPage.empty()) << KELDO_BUILT_MAN_PAGE;
    const std::vector<Block> blocks = manPageBlocks(manPage, "keldo.1");
    EXPECT_GT(runBlocks(blocks), 0) << "no command found in the man page's EXAMPLES";
}

// A block nobody has said anything about is not run: its commands could do anything.
TEST(DocExamples, ABlockWithoutItsCommentFailsAndIsNotRun) {
    const test::ScratchDir scratch;
    const std::string markdown = "```sh\ntouch " + (scratch / "ran").string() + "\n```\n";
    const std::vector<Block> blocks = markdownBlocks(markdown, "X.md");
    EXPECT_NONFATAL_FAILURE(runBlocks(blocks), "X.md:1: no comment before the block");
    EXPECT_FALSE(fs::exists(scratch / "ran"));
}

// A transcript's lines are what its command writes, whatever the comment says of standard error;
// only a pattern for standard output stands in their place.
TEST(DocExamples, ATranscriptIsCheckedUnlessAPatternForStandardOutputStandsInItsPlace) {
    const auto transcript = [](const std::string& marker, const std::string& shown) {
        return markdownBlocks("<!-- examples\n" + marker + "\n-->\n```sh\n$ keldo -n 1 --at 12:34:56\n" + shown + "```\n",
                              "X.md");
    };
    EXPECT_EQ(runBlocks(transcript("exit 0", "Captain Amber\n")), 1);
    EXPECT_EQ(runBlocks(transcript("exit 0; errors /^$/", "Captain Amber\n")), 1);
    EXPECT_NONFATAL_FAILURE(runBlocks(transcript("exit 0", "Captain Storm\n")), "Captain Storm");
    EXPECT_NONFATAL_FAILURE(runBlocks(transcript("exit 0; errors /^$/", "Captain Storm\n")), "Captain Storm");
    EXPECT_EQ(runBlocks(transcript("exit 0; output /^Captain /", "Captain Storm\n")), 1);
}

// The reader of the docs' blocks itself: what it takes for commands and expectations.
TEST(DocExamples, BlocksAndTheirCommentsAreReadAsTheDocsMeanThem) {
    const std::string markdown =
        "Text with `keldo inline` that is not a block.\n"
        "```sh\nkeldo a   # a comment\n\n# a line of comment\n  keldo b\n```\n"
        "<!-- examples in an empty folder\nexit 2; makes A.TXT, MY B.TXT; output /^x;y$/; errors /z/\nnot run: why\n-->\n"
        "```sh\nkeldo c\nkeldo d\n```\n"
        "```\nnot a shell block\n```\n"
        "```sh\n$ keldo --stats\nwords: 10\nencoding: CP437\n$ keldo -V\nkeldo 2.0\n```\n";
    const std::vector<Block> blocks = markdownBlocks(markdown, "X.md");
    ASSERT_EQ(blocks.size(), 3u);
    ASSERT_EQ(blocks[0].examples.size(), 2u);
    EXPECT_EQ(blocks[0].examples[0].command, "keldo a   # a comment");
    EXPECT_EQ(blocks[0].examples[0].where, "X.md:3");
    EXPECT_EQ(blocks[0].examples[1].command, "keldo b");
    EXPECT_FALSE(blocks[0].marked);
    EXPECT_FALSE(blocks[0].emptyFolder);
    EXPECT_TRUE(blocks[1].marked);
    ASSERT_EQ(blocks[1].examples.size(), 2u);
    EXPECT_TRUE(blocks[1].emptyFolder);
    const Expected& c = blocks[1].examples[0].expected;
    EXPECT_EQ(c.exitCode, 2);
    EXPECT_EQ(c.files, (std::vector<std::string>{"A.TXT", "MY B.TXT"}));
    EXPECT_EQ(c.output, "^x;y$");
    EXPECT_EQ(c.errors, "z");
    EXPECT_EQ(blocks[1].examples[1].expected.notRun, "why");
    ASSERT_EQ(blocks[2].examples.size(), 2u);
    EXPECT_EQ(blocks[2].examples[0].command, "keldo --stats");
    EXPECT_EQ(blocks[2].examples[0].expected.transcript, "words: 10\nencoding: CP437\n");
    EXPECT_EQ(blocks[2].examples[1].expected.transcript, "keldo 2.0\n");

    const std::string roff =
        ".SH OPTIONS\n.EX\nkeldo \\-x\n.EE\n.SH EXAMPLES\nText.\n.\\\" examples\n.\\\" exit 1\n"
        ".EX\nprintf \\(aqz\\e033\\(aq | keldo \\-n\\ 3\n.EE\n.EX\nkeldo\n.EE\n";
    const std::vector<Block> pageBlocks = manPageBlocks(roff, "x.1");
    ASSERT_EQ(pageBlocks.size(), 2u);
    ASSERT_EQ(pageBlocks[0].examples.size(), 1u);
    EXPECT_EQ(pageBlocks[0].examples[0].command, "printf 'z\\033' | keldo -n 3");
    EXPECT_EQ(pageBlocks[0].examples[0].expected.exitCode, 1);
    EXPECT_TRUE(pageBlocks[0].marked);
    EXPECT_FALSE(pageBlocks[1].marked);
}

// A block after a file comment is written into the folder of the next shell block, and runs
// nothing itself; the module's blocks say so.
TEST(DocExamples, AFilesBlockGoesIntoTheFolderOfTheNextShellBlock) {
    const std::string markdown =
        "<!-- file ex.mjs -->\n```js\nconsole.log(1);\n  indented\n```\nText.\n"
        "<!-- examples with the JavaScript module\nexit 0\n-->\n```sh\n$ node ex.mjs\n1\n```\n"
        "<!-- examples\nexit 0\n-->\n```sh\nkeldo e\n```\n";
    const std::vector<Block> blocks = markdownBlocks(markdown, "X.md");
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_TRUE(blocks[0].javascriptModule);
    ASSERT_EQ(blocks[0].files.size(), 1u);
    EXPECT_EQ(blocks[0].files[0].name, "ex.mjs");
    EXPECT_EQ(blocks[0].files[0].text, "console.log(1);\n  indented\n");
    ASSERT_EQ(blocks[0].examples.size(), 1u);
    EXPECT_EQ(blocks[0].examples[0].command, "node ex.mjs");
    EXPECT_FALSE(blocks[1].javascriptModule);
    EXPECT_TRUE(blocks[1].files.empty());

    EXPECT_NONFATAL_FAILURE(markdownBlocks("<!-- file a.js -->\nText.\n```sh\nkeldo\n```\n", "Y.md"),
                            "Y.md:1: the file comment does not stand before a block");
    EXPECT_NONFATAL_FAILURE(markdownBlocks("<!-- file a.js -->\n```js\nx\n```\n", "Z.md"),
                            "Z.md:1: no ```sh block after the file's block");
}

}  // namespace
}  // namespace keldo
