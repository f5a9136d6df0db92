/*
 * Turns a command line into Options or into one line of refusal, and writes the --help and
 * --version texts. parseOptions has scanArguments split the arguments, feeds the options found to
 * takeOption in the order given, and only then looks at the scanner's refusal, the words and the
 * clashes between options. The scanner's index, the `given` flags and OptionKey all follow the
 * order of optionTable, so one number serves for all of them. The wording of refusals and of the
 * option lines in --help comes from the table's rows.
 */
#include "run/options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <utility>

#include "base/ascii.h"
#include "base/quoted.h"
#include "run/option_scanner.h"
#include "run/option_table.h"

namespace keldo {

namespace {

// The table's options as the scanner finds them, in its order.
constexpr std::array<OptionSpelling, optionCount> spellings = [] {
    std::array<OptionSpelling, optionCount> made{};
    for (std::size_t i = 0; i < optionCount; ++i) {
        const OptionRow& row = optionTable[i];
        // The values go in the order of OptionSpelling's members, and each spelling keeps its
        // row's place, because parseOptions uses the scanner's index on optionTable. An option
        // takes a value exactly when its row names one.
        made[i] = {row.shortName, row.longName, !row.valueName.empty(), row.endsParse};
    }
    return made;
}();

// Holds because wellFormed checks at compile time that each row stands at its key's number.
constexpr std::size_t indexOf(OptionKey key) { return static_cast<std::size_t>(key); }

UsageError refused(std::string message) { return UsageError{std::move(message)}; }

// Takes decimal digits and nothing else: from_chars accepts no sign or leading blank for an
// unsigned type and fails above 18446744073709551615. It stops at the x of "12x" without failing,
// so the comparison of `end` is what refuses that. Leading zeros pass: "007" is 7.
std::optional<std::uint64_t> parseCount(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (failure != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Reads exactly `digits` decimal digits of `text` at `at` into `value`, moving `at` past them.
bool readDigits(std::string_view text, std::size_t& at, std::size_t digits, int& value) {
    value = 0;
    for (std::size_t i = 0; i < digits; ++i, ++at) {
        // On failure `at` and `value` are left part way, so a caller must give up on the text, as
        // parseTimeOfDay does.
        if (at >= text.size() || text[at] < '0' || text[at] > '9') return false;
        value = value * 10 + (text[at] - '0');
    }
    return true;
}

// A value's name in any case, as --encoding takes its names.
std::string upperCased(std::string_view value) {
    std::string name(value);
    for (char& c : name) c = asciiUpperCase(c);
    return name;
}

std::optional<EncodingChoice> parseEncoding(std::string_view value) {
    // Any case, and the usual spellings of each name.
    const std::string name = upperCased(value);
    if (name == "AUTO") return EncodingChoice::automatic;
    if (name == "CP437") return EncodingChoice::cp437;
    if (name == "UTF-8" || name == "UTF8") return EncodingChoice::utf8;
    if (name == "LATIN1" || name == "LATIN-1" || name == "ISO-8859-1" || name == "ISO8859-1") return EncodingChoice::latin1;
    if (name == "CP1252" || name == "WINDOWS-1252") return EncodingChoice::cp1252;
    return std::nullopt;
}

std::optional<LetterCase> parseLetterCase(std::string_view value) {
    const std::string name = upperCased(value);
    if (name == "ASIS") return LetterCase::asis;
    if (name == "LOWER") return LetterCase::lower;
    if (name == "UPPER") return LetterCase::upper;
    if (name == "TITLE") return LetterCase::title;
    return std::nullopt;
}

std::optional<OutputFormat> parseFormat(std::string_view value) {
    const std::string name = upperCased(value);
    if (name == "TEXT") return OutputFormat::text;
    if (name == "CSV") return OutputFormat::csv;
    if (name == "JSON") return OutputFormat::json;
    return std::nullopt;
}

// Whether an option's value went into Options, or why not.
enum class Taken : std::uint8_t { yes, invalid, empty };

// What one option found on the command line does to `options`, `value` its value (empty for an
// option without one). Each option of the table has its case here.
Taken takeOption(Options& options, OptionKey key, std::string_view value) {
    // An option given again replaces its earlier value, except --block, which adds one more file
    // each time.
    switch (key) {
    case OptionKey::at:
        options.at = parseTimeOfDay(value);
        return options.at ? Taken::yes : Taken::invalid;
    case OptionKey::key:
        // Its bytes are hashed as they stand, so they must be text the same on every machine.
        if (value.empty()) return Taken::empty;
        if (scanUtf8(value).firstBadByte) return Taken::invalid;
        options.key = std::string(value);
        return Taken::yes;
    case OptionKey::count: {
        const std::optional<std::uint64_t> count = parseCount(value);
        if (!count) return Taken::invalid;
        // --stats, --help and --version set the mode too, and the last one read wins. --count with
        // --stats is refused later as a clash, and --help and --version end the scan, so nothing
        // can overwrite their mode.
        options.mode = Mode::count;
        options.count = *count;
        return Taken::yes;
    }
    // An empty value is taken as well. The row has no noun or hint, so this case must not return a
    // refusal without adding them.
    case OptionKey::delimiter: options.delimiter = std::string(value); return Taken::yes;
    case OptionKey::unique: options.unique = true; return Taken::yes;
    case OptionKey::format: {
        const std::optional<OutputFormat> format = parseFormat(value);
        if (!format) return Taken::invalid;
        options.format = *format;
        return Taken::yes;
    }
    case OptionKey::block:
        if (value.empty()) return Taken::empty;
        options.blockFiles.emplace_back(value);
        return Taken::yes;
    case OptionKey::letterCase: {
        const std::optional<LetterCase> letterCase = parseLetterCase(value);
        if (!letterCase) return Taken::invalid;
        options.letterCase = *letterCase;
        return Taken::yes;
    }
    case OptionKey::ascii: options.ascii = true; return Taken::yes;
    case OptionKey::maxLength: {
        const std::optional<std::uint64_t> length = parseCount(value);
        // Zero is refused because a maxLength of 0 stands for no limit: asksForNaming reads it as
        // the option not given.
        if (!length || *length == 0) return Taken::invalid;
        options.maxLength = *length;
        return Taken::yes;
    }
    case OptionKey::list:
        if (value.empty()) return Taken::empty;
        options.listFile = std::string(value);
        return Taken::yes;
    case OptionKey::lf: options.lfEndsItems = true; return Taken::yes;
    case OptionKey::stats: options.mode = Mode::stats; return Taken::yes;
    case OptionKey::append: options.append = true; return Taken::yes;
    case OptionKey::force: options.force = true; return Taken::yes;
    case OptionKey::encoding: {
        const std::optional<EncodingChoice> encoding = parseEncoding(value);
        if (!encoding) return Taken::invalid;
        options.encoding = *encoding;
        return Taken::yes;
    }
    case OptionKey::help: options.mode = Mode::help; return Taken::yes;
    case OptionKey::version: options.mode = Mode::version; return Taken::yes;
    }
    return Taken::yes;
}

// The option as a line names it: --count.
std::string named(const OptionRow& row) {
    std::string name = "--";
    name += row.longName;
    return name;
}

// The option with its value as a line of advice writes it: -n N, or --encoding=E where there is
// no short name.
std::string givenAs(const OptionRow& row) {
    std::string given = row.shortName == 0 ? named(row) : std::string{'-', row.shortName};
    if (!row.valueName.empty()) {
        given += row.shortName == 0 ? '=' : ' ';
        given += row.valueName;
    }
    return given;
}

// An invalid value needs both the noun and the hint of its row, an empty one only the noun. That
// is why --list and --block, refused only when empty, have no hint: "the --list file name is
// empty".
UsageError refusedValue(const OptionRow& row, Taken taken, std::string_view value) {
    const std::string noun(row.valueNoun);
    if (taken == Taken::empty) return refused("the " + named(row) + " " + noun + " is empty");
    return refused("invalid " + noun + " " + quoted(value) + " for " + named(row) + ": use " + std::string(row.valueHint));
}

// The first clash of the table that the options given (and an output file name, `hasTail`) make.
std::optional<UsageError> contradiction(const std::array<bool, optionCount>& given, bool hasTail) {
    // Goes by the order of the table, not of the command line: "--stats --count=5" and "--count=5
    // --stats" both give "--count and --stats cannot be used together", since the count row comes
    // first.
    for (const OptionRow& row : optionTable) {
        if (!given[indexOf(row.key)]) continue;
        for (const OptionClash& clash : row.clashes) {
            // The unused places of a row's array are `none`, so they are passed over here.
            if (clash.clash == Clash::none) continue;
            const OptionRow& other = optionRow(clash.other);
            // For refusesOutputName, `other` is only the default key, the first row; that case
            // must look at `hasTail` and not at this flag.
            const bool otherGiven = given[indexOf(clash.other)];
            const std::string because = ", which " + std::string(clash.because);
            switch (clash.clash) {
            case Clash::none: break;
            case Clash::excludes:
                if (otherGiven) return refused(named(row) + " and " + named(other) + " cannot be used together");
                break;
            case Clash::refuses:
                // The reason describes this row's option, so that option is named last, right
                // before it: "--append cannot be used with --count, which writes no output file".
                // Under `needs` the reason describes the other option instead.
                if (otherGiven) return refused(named(other) + " cannot be used with " + named(row) + because);
                break;
            case Clash::refusesOutputName:
                if (hasTail) {
                    return refused("an output file name cannot be given with " + named(row) + because +
                                   ": send that to a file with > FILE");
                }
                break;
            case Clash::needs:
                if (!otherGiven) return refused(named(row) + " goes with " + named(other) + because + ": add " + givenAs(other));
                break;
            }
        }
    }
    return std::nullopt;
}

// The line of --help for `row`: its names from the third column, what it does from the 25th.
std::string usageLine(const OptionRow& row) {
    // Six blanks stand in for "  -n, ", so the long names line up with or without a short one.
    std::string line = row.shortName != 0 ? std::string("  -") + row.shortName + ", " : std::string(6, ' ');
    line += named(row);
    if (!row.valueName.empty()) {
        line += '=';
        line += row.valueName;
    }
    // At least two blanks follow the names: "  -d, --delimiter=TEXT" is 22 characters and just
    // reaches 24. Longer names would push their own help text to the right and leave the other
    // lines alone.
    line.resize(std::max(line.size() + 2, std::size_t{24}), ' ');
    return line + std::string(row.help) + "\n";
}

}  // namespace

std::optional<TimeOfDay> parseTimeOfDay(std::string_view text) {
    TimeOfDay time;
    std::size_t at = 0;
    // Only the hour may have a single digit, recognised by a colon in second place: "7:30" reads
    // one digit, "07:30" two.
    const std::size_t hourDigits = text.size() > 1 && text[1] == ':' ? 1 : 2;
    if (!readDigits(text, at, hourDigits, time.hour) || time.hour > 23) return std::nullopt;
    // Each test checks the length before it reads a character, and steps over the separator as it
    // compares it, so the order of the conditions matters.
    if (at >= text.size() || text[at++] != ':' || !readDigits(text, at, 2, time.minute) || time.minute > 59) {
        return std::nullopt;
    }
    // Seconds may be left out, but anything after the minutes must begin with a colon, so
    // "12:30.50" is refused here.
    if (at < text.size() && (text[at++] != ':' || !readDigits(text, at, 2, time.second) || time.second > 59)) {
        return std::nullopt;
    }
    // Two digits cannot exceed 99, so hundredths need no range check. Both are required:
    // "12:30:45.5" is refused.
    if (at < text.size() && (text[at++] != '.' || !readDigits(text, at, 2, time.hundredths))) return std::nullopt;
    if (at != text.size()) return std::nullopt;
    return time;
}

std::variant<Options, UsageError> parseOptions(std::span<const std::string_view> arguments, bool posixlyCorrect) {
    const Scan scan = scanArguments(arguments, spellings, posixlyCorrect);
    Options options;
    std::array<bool, optionCount> given{};
    for (const ScannedOption& found : scan.options) {
        const OptionRow& row = optionTable[found.index];
        given[found.index] = true;
        const Taken taken = takeOption(options, row.key, found.value);
        // Comes before the scanner's refusal because these options stand before the argument it
        // could not read: "--count=x --nope" reports the count.
        if (taken != Taken::yes) return refusedValue(row, taken, found.value);
    }
    if (!scan.refusal.empty()) return refused(scan.refusal);
    // After --help or --version, neither words nor clashes are looked at, so "--count=5 --stats
    // --help" still shows the help. A bad value ahead of it has already been refused above.
    if (scan.ended) return options;

    for (std::size_t i = 0; i < scan.words.size(); ++i) {
        // One blank joins the words whatever spacing the shell saw: the arguments "MY" and
        // "NAMES.TXT" become "MY NAMES.TXT".
        if (i > 0) options.commandTail += ' ';
        options.commandTail += scan.words[i];
    }
    // Goes by the number of words, not by the text: a single empty argument counts as a tail
    // although commandTail stays empty.
    options.hasTail = !scan.words.empty();
    if (std::optional<UsageError> contradicting = contradiction(given, options.hasTail)) return *std::move(contradicting);
    return options;
}

std::string usageText(std::string_view manualCommand) {
    std::string text =
        "Usage: keldo [OPTION]... [OUTPUT FILE NAME]\n"
        "Invents two-word aliases from a word list, sixteen a page; the ones you pick\n"
        "go to the output file (NAMES.TXT unless named; the name is upper-cased).\n"
        "\n";
    // The rows go out in table order, so moving a row moves its line in the help.
    for (const OptionRow& row : optionTable) text += usageLine(row);
    return text +
           "\n"
           "The words that are not options, and all after --, are the output name.\n"
           "Keys: A to P send one alias, Z every alias of the page not sent yet, Esc alone\n"
           "leaves; any other key, Ctrl-C, Ctrl-Z and Ctrl-\\ too, gives a new page.\n"
           "Full documentation: " + std::string(manualCommand) + "\n" +
           "Report bugs to: " KELDO_PACKAGE_CONTACT "\n";
}

std::string versionText() {
    // The KELDO_ macros are joined to the literals beside them at compile time, so each must
    // expand to a string literal; the same goes for the contact in usageText.
    return "keldo " KELDO_VERSION "\n"
           "Copyright (C) " KELDO_COPYRIGHT "\n"
           "License MIT: see LICENSE <https://opensource.org/license/mit>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace keldo
