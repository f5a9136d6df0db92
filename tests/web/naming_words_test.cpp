// What the page makes of the naming options it gives with controls of its own: the address's
// parameters that stand for an option as the command line's names do, and the block lists' lines
// in the page's words, from the lines the program really writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/run_error.h"
#include "naming/block_list.h"
#include "run/name_options.h"
#include "run/options.h"
#include "run/run_report.h"
#include "support/scratch_dir.h"
#include "support/worked_list.h"
#include "web/address_options.h"
#include "web/page_words.h"
#include "wordlist/word_list.h"

namespace keldo {
namespace {

TEST(NamingWords, AParameterAsksForAnOptionByItsNameOrABeginningOfItsAlone) {
    struct Case {
        const char* query;
        OptionKey key;
        bool asks;
    };
    const Case cases[] = {
        {"?format=csv", OptionKey::format, true},
        {"?at=12:00&form=json", OptionKey::format, true},
        {"?forma", OptionKey::format, true},
        // --for and --fo begin --force too; --f and force= are other options.
        {"?for=csv&fo=csv&f=csv&force=1", OptionKey::format, false},
        {"?block=x", OptionKey::block, true},
        {"?b=x", OptionKey::block, true},
        {"?blocks=x&blx=x", OptionKey::block, false},
        {"?%66ormat=csv", OptionKey::format, true},
        {"", OptionKey::format, false},
    };
    for (const Case& c : cases) EXPECT_EQ(asksFor(c.query, c.key), c.asks) << c.query;
}

// The line a terminal run writes for the block file `name` holding `rules`, with `arguments`
// more, on the ten-word list: the refusal of a line that is no rule, or the run error of rules
// that leave no alias.
std::string terminalLine(const test::ScratchDir& dir, const std::string& name, const std::string& rules,
                         std::vector<std::string> arguments = {}) {
    dir.write(name, rules);
    arguments.push_back("--block=" + (dir / name).string());
    const std::vector<std::string_view> views(arguments.begin(), arguments.end());
    const Options options = std::get<Options>(parseOptions(views, false));
    const std::vector<std::string_view> words(tenWords.begin(), tenWords.end());
    const WordList list = wordListOf(words, {});
    try {
        checkedNamingRules(options, list, " ", "KELDO.DAT");
    } catch (const Refusal& refusal) {
        return "keldo: " + refusal.message + "\n";
    } catch (const RunError& failure) {
        return errorLine(failure);
    }
    return {};
}

TEST(NamingWords, ABlockListIsNamedByItsOwnNameAndItsControl) {
    test::ScratchDir dir;
    const std::string taken = (dir / "taken.txt").string();
    const std::string spaced = (dir / "my rules.txt").string();
    struct Case {
        std::string line;
        std::vector<ListNames> blocks;
        std::string page;
    };
    const Case cases[] = {
        {terminalLine(dir, "taken.txt", "Amber\nIron Storm Night\n"), {{taken, "taken.txt"}},
         "keldo: taken.txt:2: a rule is one word, two words (a lead and a tail) or *text*, not 3 words\n"},
        {terminalLine(dir, "my rules.txt", "\xff\n"), {{spaced, "My Rules.txt"}},
         "keldo: 'My Rules.txt':1: not UTF-8: byte 1 of the line; save the file as UTF-8\n"},
        {terminalLine(dir, "taken.txt", "*a*\n*e*\n*i*\n*o*\n*u*\n*y*\n", {"--case=lower"}), {{taken, "taken.txt"}},
         "keldo: KELDO.DAT: no alias can be formed with taken.txt of the Block list control --case=lower: they rule out "
         "every alias the generator can give; drop one, or use another list\n"},
        // A file of no list chosen stays as it is.
        {"keldo: /blocks/10.txt:1: x\n", {{"/blocks/1.txt", "one.txt"}}, "keldo: /blocks/10.txt:1: x\n"},
        // The control's name after "the" is not "the the".
        {"keldo: the --key text is empty\n", {}, "keldo: the Key field text is empty\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_FALSE(c.line.empty());
        EXPECT_EQ(inPageWords(c.line, {"", ""}, c.blocks), c.page);
    }
}

}  // namespace
}  // namespace keldo
