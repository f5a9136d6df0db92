// Every option of the command line and what it is, one row each: its names on the command line,
// its value, what it cannot stand with, its line in --help, and its names in the other frames
// (the page's address and controls, the JavaScript module's options). The parser reads the
// command line by this table and writes every line that names an option from it; how each
// option goes into Options is the parser's (takeOption in options.cpp).
//
// A new option is its key, its row and its case in takeOption; --help follows from the row, and
// tests/run/option_documents_test.cpp names the documents that must describe it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace keldo {

// The options, in the order of the table's rows.
enum class OptionKey : std::uint8_t {
    at,
    key,
    count,
    delimiter,
    unique,
    format,
    list,
    lf,
    block,
    letterCase,
    ascii,
    maxLength,
    stats,
    append,
    force,
    encoding,
    help,
    version
};

// How an option stands against another given with it, or against an output file name; each is
// refused with one line, written in options.cpp for every option alike.
enum class Clash : std::uint8_t {
    none,
    // The two exclude each other: "--count and --stats cannot be used together".
    excludes,
    // The other cannot stand with it, because of what it does: "--append cannot be used with
    // --count, which writes no output file".
    refuses,
    // No output file name with it: "an output file name cannot be given with --count, which
    // writes to standard output: ...".
    refusesOutputName,
    // It means nothing without the other, because of what the other does: "--unique goes with
    // --count, which prints the aliases: add -n N".
    needs,
};

struct OptionClash {
    Clash clash = Clash::none;
    OptionKey other{};
    // What makes it so, said after "which".
    std::string_view because{};
};

constexpr OptionClash excludesOption(OptionKey other) { return {Clash::excludes, other, {}}; }
constexpr OptionClash refusesOption(OptionKey other, std::string_view because) {
    return {Clash::refuses, other, because};
}
constexpr OptionClash refusesOutputName(std::string_view because) { return {Clash::refusesOutputName, {}, because}; }
constexpr OptionClash needsOption(OptionKey other, std::string_view because) { return {Clash::needs, other, because}; }

struct OptionRow {
    OptionKey key{};
    // On the command line: -n and --count. 0: the long form only.
    char shortName = 0;
    std::string_view longName{};
    // The value's name in --help, "N" in --count=N; empty: the option takes no value.
    std::string_view valueName{};
    // What a refused value is called, and what to use instead: "invalid count 'x' for --count:
    // use a whole number ...", "the --list file name is empty". Empty for a value never refused.
    std::string_view valueNoun{};
    std::string_view valueHint{};
    // The parse ends where it stands: nothing after it is read or refused.
    bool endsParse = false;
    // Checked once every argument is read: the table's rows in order, each row's in its order;
    // the first that holds is the line given.
    std::array<OptionClash, 6> clashes{};
    // Its line in --help, after the names.
    std::string_view help{};
    // The page's address parameter (lf=), and the page's control that sets it; empty where the
    // page has none (the address still names every option, but the page runs only these).
    std::string_view pageName{};
    std::string_view pageControl{};
    // The JavaScript module's option; empty where the module has none. The module's list is the
    // list's bytes, not a file name.
    std::string_view moduleName{};
};

// In the order of --help. The order also gives the possibilities of an ambiguous abbreviation
// and which contradiction is named when several hold.
inline constexpr OptionRow optionTable[] = {
    {.key = OptionKey::at,
     .shortName = 't',
     .longName = "at",
     .valueName = "WHEN",
     .valueNoun = "time",
     .valueHint = "HH:MM, HH:MM:SS or HH:MM:SS.hh",
     .help = "seed as if the clock read WHEN (HH:MM[:SS[.hh]])",
     .pageName = "at",
     .moduleName = "at"},
    {.key = OptionKey::key,
     .longName = "key",
     .valueName = "TEXT",
     .valueNoun = "text",
     .valueHint = "text in UTF-8",
     .clashes = {excludesOption(OptionKey::at)},
     .help = "seed from TEXT, not the clock: same TEXT, same aliases",
     .pageName = "key",
     .pageControl = "the Key field",
     .moduleName = "key"},
    {.key = OptionKey::count,
     .shortName = 'n',
     .longName = "count",
     .valueName = "N",
     .valueNoun = "count",
     .valueHint = "a whole number from 0 to 18446744073709551615",
     .clashes = {excludesOption(OptionKey::stats), refusesOutputName("writes to standard output"),
                 refusesOption(OptionKey::append, "writes no output file"),
                 refusesOption(OptionKey::force, "writes no output file")},
     .help = "print N aliases, one a line, with no screen and no file",
     .moduleName = "count"},
    {.key = OptionKey::delimiter,
     .shortName = 'd',
     .longName = "delimiter",
     .valueName = "TEXT",
     .clashes = {needsOption(OptionKey::count, "prints the aliases")},
     .help = "with -n: TEXT between the two words instead of a blank",
     .moduleName = "delimiter"},
    {.key = OptionKey::unique,
     .shortName = 'u',
     .longName = "unique",
     .clashes = {needsOption(OptionKey::count, "prints the aliases")},
     .help = "with -n: no alias twice",
     .moduleName = "unique"},
    {.key = OptionKey::format,
     .longName = "format",
     .valueName = "F",
     .valueNoun = "format",
     .valueHint = "text, csv or json",
     .clashes = {needsOption(OptionKey::count, "prints the aliases")},
     .help = "with -n: write them as text, csv or json",
     .moduleName = "format"},
    {.key = OptionKey::list,
     .shortName = 'l',
     .longName = "list",
     .valueName = "FILE",
     .valueNoun = "file name",
     .help = "read the words from FILE, a pipe, or - (standard input)",
     .moduleName = "list"},
    {.key = OptionKey::lf,
     .longName = "lf",
     .help = "let a line ending in LF alone end a word, as CR LF does",
     .pageName = "lf",
     .pageControl = "the LF checkbox",
     .moduleName = "lf"},
    {.key = OptionKey::block,
     .longName = "block",
     .valueName = "FILE",
     .valueNoun = "file name",
     .help = "no alias that a line of FILE blocks (may be repeated)",
     .pageName = "block",
     .pageControl = "the Block list control",
     .moduleName = "block"},
    {.key = OptionKey::letterCase,
     .longName = "case",
     .valueName = "C",
     .valueNoun = "case",
     .valueHint = "asis, lower, upper or title",
     .help = "write each word in asis, lower, upper or title case",
     .pageName = "case",
     .moduleName = "case"},
    {.key = OptionKey::ascii,
     .longName = "ascii",
     .help = "write ASCII only: letters folded, other aliases skipped",
     .pageName = "ascii",
     .moduleName = "ascii"},
    {.key = OptionKey::maxLength,
     .longName = "max-length",
     .valueName = "N",
     .valueNoun = "length",
     .valueHint = "a whole number from 1 to 18446744073709551615",
     .help = "no alias longer than N characters as written",
     .pageName = "max-length",
     .moduleName = "maxLength"},
    {.key = OptionKey::stats,
     .longName = "stats",
     .clashes = {excludesOption(OptionKey::count), refusesOutputName("writes to standard output"),
                 refusesOption(OptionKey::append, "writes no output file"),
                 refusesOption(OptionKey::force, "writes no output file"),
                 refusesOption(OptionKey::at, "looks at every second of the day"),
                 refusesOption(OptionKey::key, "looks at every seed")},
     .help = "print the figures of the word list; no screen, no file"},
    {.key = OptionKey::append,
     .shortName = 'a',
     .longName = "append",
     .help = "add to the output file instead of replacing it",
     .pageName = "append"},
    {.key = OptionKey::force,
     .shortName = 'f',
     .longName = "force",
     .help = "write to an output file that holds no KELDO aliases",
     .pageName = "force"},
    {.key = OptionKey::encoding,
     .longName = "encoding",
     .valueName = "E",
     .valueNoun = "encoding",
     .valueHint = "auto, cp437, utf-8, latin1 or cp1252",
     .help = "read the list as auto, cp437, utf-8, latin1 or cp1252",
     .pageName = "encoding",
     .pageControl = "the Encoding control",
     .moduleName = "encoding"},
    {.key = OptionKey::help, .shortName = 'h', .longName = "help", .endsParse = true, .help = "show this help and exit"},
    {.key = OptionKey::version,
     .shortName = 'V',
     .longName = "version",
     .endsParse = true,
     .help = "show the version and exit"},
};

inline constexpr std::size_t optionCount = std::size(optionTable);

constexpr const OptionRow& optionRow(OptionKey key) { return optionTable[static_cast<std::size_t>(key)]; }

// The rows can be found by key, and the scanner can tell every name apart.
constexpr bool wellFormed() {
    for (std::size_t i = 0; i < optionCount; ++i) {
        const OptionRow& row = optionTable[i];
        if (static_cast<std::size_t>(row.key) != i || row.longName.empty()) return false;
        if (row.valueName.empty() && !row.valueNoun.empty()) return false;
        for (std::size_t j = 0; j < i; ++j) {
            if (row.longName == optionTable[j].longName) return false;
            if (row.shortName != 0 && row.shortName == optionTable[j].shortName) return false;
        }
        for (const OptionClash& clash : row.clashes) {
            if (clash.clash != Clash::none && clash.clash != Clash::refusesOutputName && clash.other == row.key) {
                return false;
            }
        }
    }
    return true;
}
static_assert(wellFormed(), "each row at its key's place, with names of its own");

}  // namespace keldo
