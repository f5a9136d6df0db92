// What the documents say the options are, against the table of options: --help, the man page's
// OPTIONS, the bash completion and the JavaScript module's option names, as the source tree has
// them. Each names every option of the table and nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "run/option_table.h"
#include "run/options.h"
#include "support/scratch_dir.h"

namespace keldo {
namespace {

std::string sourceFile(const char* path) { return test::readFile(std::filesystem::path(KELDO_SOURCE_DIR) / path); }

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

// An option as --help and the man page write its names: -t, --at=WHEN; --lf.
std::string namesOf(const OptionRow& row) {
    std::string names = row.shortName != 0 ? std::string{'-', row.shortName, ',', ' '} : std::string();
    names += "--" + std::string(row.longName);
    if (!row.valueName.empty()) names += "=" + std::string(row.valueName);
    return names;
}

std::vector<std::string> namesOfTheTable() {
    std::vector<std::string> names;
    for (const OptionRow& row : optionTable) names.push_back(namesOf(row));
    return sorted(names);
}

TEST(OptionDocuments, TheHelpHasALineForEachOptionOfTheTable) {
    std::vector<std::string> names;
    for (const std::string& line : linesOf(usageText("man keldo"))) {
        const std::size_t start = line.find_first_not_of(' ');
        if (start < 2 || start == std::string::npos || line[start] != '-') continue;
        names.push_back(line.substr(start, line.find("  ", start) - start));
    }
    EXPECT_EQ(sorted(names), namesOfTheTable());
}

// What a line of roff shows: ".B a b" its words with blanks between, ".BR a b" (and the other
// pairs of fonts) its words one after another; a quoted word keeps its blanks, \- is a hyphen,
// \fX changes the font and \& is nothing.
std::string shownText(std::string_view line) {
    const std::size_t blank = line.find(' ');
    const std::string_view macro = line.substr(0, blank);
    std::vector<std::string> words;
    for (std::size_t at = blank; at < line.size();) {
        if (line[at] == ' ') {
            ++at;
        } else if (line[at] == '"') {
            const std::size_t end = std::min(line.find('"', at + 1), line.size());
            words.emplace_back(line.substr(at + 1, end - at - 1));
            at = end + 1;
        } else {
            const std::size_t end = std::min(line.find(' ', at), line.size());
            words.emplace_back(line.substr(at, end - at));
            at = end;
        }
    }
    std::string joined;
    for (const std::string& word : words) {
        if (!joined.empty() && macro.size() == 2) joined += ' ';
        joined += word;
    }
    std::string shown;
    for (std::size_t i = 0; i < joined.size(); ++i) {
        if (joined[i] != '\\' || i + 1 == joined.size()) {
            shown += joined[i];
        } else if (joined[i + 1] == 'f') {
            i += 2;
        } else if (joined[i + 1] == '-') {
            shown += '-';
            ++i;
        } else if (joined[i + 1] == '&') {
            ++i;
        } else {
            shown += joined[i];
        }
    }
    return shown;
}

TEST(OptionDocuments, TheManPageDescribesEachOptionOfTheTable) {
    const std::vector<std::string> lines = linesOf(sourceFile("doc/keldo.1.in"));
    const auto section = std::find(lines.begin(), lines.end(), ".SH OPTIONS");
    ASSERT_NE(section, lines.end());
    std::vector<std::string> names;
    for (auto line = std::next(section); line != lines.end() && !line->starts_with(".SH"); ++line) {
        // A paragraph of the list: its tag is the line after .TP.
        if (*line == ".TP" && std::next(line) != lines.end()) names.push_back(shownText(*std::next(line)));
    }
    EXPECT_EQ(sorted(names), namesOfTheTable());
}

// The man page's SYNOPSIS line of --stats names every option that may stand with --stats, and
// none that may not, by the parser's own verdict on --stats with each (a value each takes).
TEST(OptionDocuments, TheStatsSynopsisNamesTheOptionsThatStandWithStats) {
    const std::vector<std::string> lines = linesOf(sourceFile("doc/keldo.1.in"));
    const auto start = std::find(lines.begin(), lines.end(), ".B keldo \\-\\-stats");
    ASSERT_NE(start, lines.end()) << "no SYNOPSIS line for --stats";
    std::string shown;
    for (auto line = std::next(start); line != lines.end() && !line->starts_with(".br") && !line->starts_with(".SH");
         ++line) {
        shown += shownText(*line) + " ";
    }
    std::vector<std::string> named;
    for (const OptionRow& row : optionTable) {
        const std::string longForm = "--" + std::string(row.longName);
        const std::string shortForm = row.shortName != 0 ? std::string{'[', '-', row.shortName, ' '} : std::string();
        for (std::size_t at = shown.find(longForm); at != std::string::npos; at = shown.find(longForm, at + 1)) {
            const char after = at + longForm.size() < shown.size() ? shown[at + longForm.size()] : ' ';
            if (after == ' ' || after == '=' || after == ']') {
                named.emplace_back(row.longName);
                break;
            }
        }
        if (!shortForm.empty() && shown.find(shortForm) != std::string::npos) named.emplace_back(row.longName);
    }
    const auto valueFor = [](OptionKey key) -> std::string {
        switch (key) {
        case OptionKey::at: return "12:34:56";
        case OptionKey::count: return "3";
        case OptionKey::format: return "csv";
        case OptionKey::letterCase: return "lower";
        case OptionKey::maxLength: return "12";
        case OptionKey::encoding: return "cp437";
        default: return "x";
        }
    };
    std::vector<std::string> standing;
    for (const OptionRow& row : optionTable) {
        if (row.key == OptionKey::stats || row.key == OptionKey::help || row.key == OptionKey::version) continue;
        const std::string option = "--" + std::string(row.longName) + (row.valueName.empty() ? "" : "=" + valueFor(row.key));
        const std::vector<std::string_view> arguments{"--stats", option};
        if (std::holds_alternative<Options>(parseOptions(arguments, false))) standing.emplace_back(row.longName);
    }
    EXPECT_EQ(sorted(named), sorted(standing)) << shown;
}

// The words in quotes after `compgen -W` whose first word begins with `start`.
std::vector<std::string> completionWords(const std::string& script, char start) {
    for (std::size_t at = script.find("compgen -W '"); at != std::string::npos; at = script.find("compgen -W '", at + 1)) {
        const std::size_t open = at + 12;
        if (script[open] != start) continue;
        std::istringstream words(script.substr(open, script.find('\'', open) - open));
        std::vector<std::string> found;
        for (std::string word; words >> word;) found.push_back(word);
        return found;
    }
    return {};
}

TEST(OptionDocuments, TheCompletionOffersEachOptionOfTheTable) {
    std::vector<std::string> expected{"--"};
    for (const OptionRow& row : optionTable) {
        if (row.shortName != 0) expected.push_back(std::string{'-', row.shortName});
        expected.push_back("--" + std::string(row.longName) + (row.valueName.empty() ? "" : "="));
    }
    EXPECT_EQ(sorted(completionWords(sourceFile("doc/keldo.bash-completion"), '-')), sorted(expected));
}

// The options a pattern of the completion's stands for, as the word typed: -l the option of that
// short name; --li what that abbreviation reads as; --c* every option whose name begins so.
bool standsFor(const std::string& pattern, const OptionRow& row) {
    if (!pattern.starts_with("--")) return pattern.size() == 2 && pattern[0] == '-' && pattern[1] == row.shortName;
    const bool any = pattern.ends_with('*');
    const std::string stem = pattern.substr(2, pattern.size() - 2 - (any ? 1 : 0));
    const bool exact = std::any_of(std::begin(optionTable), std::end(optionTable),
                                   [&](const OptionRow& r) { return r.longName == stem; });
    return !any && exact ? row.longName == stem : row.longName.starts_with(stem);
}

// The completion reads the word after an option that takes a value as that value, by the
// patterns after `case $prev in`: they take each such option, in both its forms, and stand for
// no other.
TEST(OptionDocuments, TheCompletionKnowsWhichOptionsTakeAValue) {
    const std::vector<std::string> lines = linesOf(sourceFile("doc/keldo.bash-completion"));
    const auto line = std::find_if(lines.begin(), lines.end(),
                                   [](const std::string& l) { return l.find("case $prev in") != std::string::npos; });
    ASSERT_TRUE(line != lines.end() && std::next(line) != lines.end());
    const std::string& patternLine = *std::next(line);
    const std::size_t start = patternLine.find_first_not_of(' ');
    std::vector<std::string> patterns;
    std::istringstream list(patternLine.substr(start, patternLine.find(')') - start));
    for (std::string pattern; std::getline(list, pattern, '|');) patterns.push_back(pattern);

    for (const OptionRow& row : optionTable) {
        std::vector<std::string> forms{"--" + std::string(row.longName)};
        if (row.shortName != 0) forms.push_back(std::string{'-', row.shortName});
        for (const std::string& form : forms) {
            const bool matched = std::any_of(patterns.begin(), patterns.end(), [&](const std::string& pattern) {
                return pattern.ends_with('*') ? form.starts_with(pattern.substr(0, pattern.size() - 1)) : form == pattern;
            });
            EXPECT_EQ(matched, !row.valueName.empty()) << form << " in " << patternLine;
        }
    }
    for (const std::string& pattern : patterns) {
        std::string options;
        bool onlyValues = true;
        for (const OptionRow& row : optionTable) {
            if (!standsFor(pattern, row)) continue;
            options += " --" + std::string(row.longName);
            onlyValues = onlyValues && !row.valueName.empty();
        }
        EXPECT_TRUE(!options.empty() && onlyValues) << pattern << " stands for" << (options.empty() ? " nothing" : options);
    }
}

// The module's options are those the table gives module names, and `words`, the module's own
// other way to give the list.
TEST(OptionDocuments, TheModuleTakesTheOptionsTheTableNamesForIt) {
    const std::string script = sourceFile("jsmodule/keldo.js");
    const std::string start = "const optionNames = new Set([";
    const std::size_t open = script.find(start);
    ASSERT_NE(open, std::string::npos);
    const std::string list = script.substr(open + start.size(), script.find(']', open) - open - start.size());
    std::vector<std::string> names;
    for (std::size_t at = list.find('"'); at != std::string::npos; at = list.find('"', list.find('"', at + 1) + 1)) {
        names.push_back(list.substr(at + 1, list.find('"', at + 1) - at - 1));
    }
    std::vector<std::string> expected{"words"};
    for (const OptionRow& row : optionTable) {
        if (!row.moduleName.empty()) expected.emplace_back(row.moduleName);
    }
    EXPECT_EQ(sorted(names), sorted(expected));
}

}  // namespace
}  // namespace keldo
