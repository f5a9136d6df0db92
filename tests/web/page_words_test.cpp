// The program's lines beside the page's screen in the page's words, from the lines the word list's
// loader really writes: the page's controls where the terminal names an option, and the list by the
// name the user chose it by.
#include "web/page_words.h"

#include <gtest/gtest.h>

#include <string>

#include "base/open_file.h"
#include "base/run_error.h"
#include "generator/alias.h"
#include "run/run_report.h"
#include "support/scratch_dir.h"
#include "wordlist/word_list.h"

namespace keldo {
namespace {

using test::ScratchDir;

// The line a terminal run writes for the list `bytes` read as `encoding`, its list named `name`
// in the folder `dir`.
std::string terminalLine(const ScratchDir& dir, const std::string& name, const std::string& bytes,
                         EncodingChoice encoding = EncodingChoice::automatic) {
    dir.write(name, bytes);
    ListSource source;
    source.directory = dir.path().string();
    source.file = (dir / name).string();
    source.encoding = encoding;
    OpenFile file;
    try {
        const WordList words = loadWordList(file, source);
        requirePairableWords(words, shownAs(source));
    } catch (const RunError& failure) {
        return errorLine(failure);
    } catch (const Refusal& refusal) {
        return "keldo: " + refusal.message + "\n";
    }
    return {};
}

TEST(PageWords, TheLoadersAdviceNamesThePagesControlsAndNoOption) {
    ScratchDir dir;
    struct Case {
        const char* name;
        std::string line;
        std::string advice;
    };
    const Case cases[] = {
        {"lines ending in LF alone", terminalLine(dir, "linux.txt", "Amber*\nNight\nIron.\nVelvet\n"),
         "tick the LF checkbox to read each such line as a word"},
        {"a word of LF lines too long", terminalLine(dir, "long.txt", std::string(300, 'a') + "\n" + std::string(300, 'b') + "\n"),
         "tick the LF checkbox to read each such line as a word"},
        {"no UTF-8", terminalLine(dir, "cp437.txt", "Caf\x82*\r\nTea.\r\nMilk\r\n", EncodingChoice::utf8),
         "choose its encoding, cp437, latin1 or cp1252, in the Encoding control"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_FALSE(c.line.empty()) << c.name;
        const std::string page = inPageWords(c.line, {"", ""});
        EXPECT_NE(page.find(c.advice), std::string::npos) << c.name << ": " << page;
        EXPECT_EQ(page.find("--"), std::string::npos) << c.name << ": " << page;
        EXPECT_TRUE(page.starts_with("keldo: ")) << page;
    }
}

TEST(PageWords, AnOptionNamedAnyOtherWayIsItsControlAndTheListItsOwnName) {
    struct Case {
        std::string line;
        ListNames list;
        std::string page;
    };
    const Case cases[] = {
        {"keldo: x: try --lf or --encoding=latin1\n", {"", ""}, "keldo: x: try the LF checkbox or the Encoding control\n"},
        {"keldo: x: --lfx and --encodings stay\n", {"", ""}, "keldo: x: --lfx and --encodings stay\n"},
        {"keldo: list: no alias can be formed\n", {"list", "-"}, "keldo: -: no alias can be formed\n"},
        {"keldo: a_b: is empty\n", {"a_b", "a/b"}, "keldo: a/b: is empty\n"},
        {"keldo: 'my list.txt': is empty\n", {"my list.txt", "my list.txt"}, "keldo: 'my list.txt': is empty\n"},
        {"keldo: NAMES.TXT: list is not here\n", {"list", "-"}, "keldo: NAMES.TXT: list is not here\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(inPageWords(c.line, c.list), c.page);
    }
}

}  // namespace
}  // namespace keldo
