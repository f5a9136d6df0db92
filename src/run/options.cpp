#include "run/options.h"

#include <array>
#include <charconv>
#include <limits>
#include <string>
#include <utility>

#include "base/ascii.h"
#include "base/quoted.h"
#include "run/option_scanner.h"

namespace keldo {

namespace {

enum class Key : std::uint8_t { help, version, at, count, delimiter, unique, list, lf, stats, append, encoding };

// The options as the scanner finds them, in the order of Key.
constexpr std::array<OptionSpelling, 11> spellings{{
    {'h', "help", false, true},
    {'V', "version", false, true},
    {'t', "at", true, false},
    {'n', "count", true, false},
    {'d', "delimiter", true, false},
    {'u', "unique", false, false},
    {'l', "list", true, false},
    {0, "lf", false, false},
    {0, "stats", false, false},
    {'a', "append", false, false},
    {0, "encoding", true, false},
}};

UsageError refused(std::string message) { return UsageError{std::move(message)}; }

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
        if (at >= text.size() || text[at] < '0' || text[at] > '9') return false;
        value = value * 10 + (text[at] - '0');
    }
    return true;
}

// Applies the value of one option.
std::optional<UsageError> takeValue(Options& options, Key key, std::string_view value) {
    switch (key) {
    case Key::at:
        options.at = parseTimeOfDay(value);
        if (!options.at) return refused("invalid time " + quoted(value) + " for --at: use HH:MM, HH:MM:SS or HH:MM:SS.hh");
        return std::nullopt;
    case Key::count:
        if (const std::optional<std::uint64_t> count = parseCount(value)) {
            options.count = *count;
            return std::nullopt;
        }
        return refused("invalid count " + quoted(value) + " for --count: use a whole number from 0 to " +
                       std::to_string(std::numeric_limits<std::uint64_t>::max()));
    case Key::delimiter:
        options.delimiter = std::string(value);
        return std::nullopt;
    case Key::list:
        if (value.empty()) return refused("the --list file name is empty");
        options.listFile = std::string(value);
        return std::nullopt;
    case Key::encoding: {
        // Any case, and the usual spellings of each name.
        std::string name(value);
        for (char& c : name) c = asciiUpperCase(c);
        if (name == "AUTO") {
            options.encoding = EncodingChoice::automatic;
        } else if (name == "CP437") {
            options.encoding = EncodingChoice::cp437;
        } else if (name == "UTF-8" || name == "UTF8") {
            options.encoding = EncodingChoice::utf8;
        } else if (name == "LATIN1" || name == "LATIN-1" || name == "ISO-8859-1" || name == "ISO8859-1") {
            options.encoding = EncodingChoice::latin1;
        } else if (name == "CP1252" || name == "WINDOWS-1252") {
            options.encoding = EncodingChoice::cp1252;
        } else {
            return refused("invalid encoding " + quoted(value) +
                           " for --encoding: use auto, cp437, utf-8, latin1 or cp1252");
        }
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// What the options seen so far leave the run to do, or the contradiction among them.
struct Seen {
    bool count = false;
    bool stats = false;
    bool at = false;
    bool delimiter = false;
    bool unique = false;
};

std::optional<UsageError> contradiction(const Options& options, Seen seen) {
    if (seen.count && seen.stats) return refused("--count and --stats cannot be used together");
    // What shapes the lines of --count means nothing without it.
    for (const auto& [given, name] : {std::pair{seen.delimiter, "--delimiter"}, std::pair{seen.unique, "--unique"}}) {
        if (given && !seen.count) return refused(std::string(name) + " goes with --count, which prints the aliases: add -n N");
    }
    if (!seen.count && !seen.stats) return std::nullopt;
    const std::string mode = seen.count ? "--count" : "--stats";
    if (options.hasTail) {
        return refused("an output file name cannot be given with " + mode +
                       ", which writes to standard output: send that to a file with > FILE");
    }
    if (options.append) return refused("--append cannot be used with " + mode + ", which writes no output file");
    if (seen.stats && seen.at) return refused("--at cannot be used with --stats, which looks at every second of the day");
    return std::nullopt;
}

}  // namespace

std::optional<TimeOfDay> parseTimeOfDay(std::string_view text) {
    TimeOfDay time;
    std::size_t at = 0;
    const std::size_t hourDigits = text.size() > 1 && text[1] == ':' ? 1 : 2;
    if (!readDigits(text, at, hourDigits, time.hour) || time.hour > 23) return std::nullopt;
    if (at >= text.size() || text[at++] != ':' || !readDigits(text, at, 2, time.minute) || time.minute > 59) {
        return std::nullopt;
    }
    if (at < text.size() && (text[at++] != ':' || !readDigits(text, at, 2, time.second) || time.second > 59)) {
        return std::nullopt;
    }
    if (at < text.size() && (text[at++] != '.' || !readDigits(text, at, 2, time.hundredths))) return std::nullopt;
    if (at != text.size()) return std::nullopt;
    return time;
}

std::variant<Options, UsageError> parseOptions(std::span<const std::string_view> arguments, bool posixlyCorrect) {
    const Scan scan = scanArguments(arguments, spellings, posixlyCorrect);
    Options options;
    Seen seen;
    for (const ScannedOption& found : scan.options) {
        const auto key = static_cast<Key>(found.index);
        switch (key) {
        case Key::help: options.mode = Mode::help; break;
        case Key::version: options.mode = Mode::version; break;
        case Key::count: seen.count = true; break;
        case Key::delimiter: seen.delimiter = true; break;
        case Key::unique:
            seen.unique = true;
            options.unique = true;
            break;
        case Key::stats: seen.stats = true; break;
        case Key::at: seen.at = true; break;
        case Key::lf: options.lfEndsItems = true; break;
        case Key::append: options.append = true; break;
        case Key::list: break;
        case Key::encoding: break;
        }
        if (std::optional<UsageError> error = takeValue(options, key, found.value)) return *std::move(error);
    }
    if (!scan.refusal.empty()) return refused(scan.refusal);
    if (scan.ended) return options;

    for (std::size_t i = 0; i < scan.words.size(); ++i) {
        if (i > 0) options.commandTail += ' ';
        options.commandTail += scan.words[i];
    }
    options.hasTail = !scan.words.empty();
    if (seen.count && !seen.stats) options.mode = Mode::count;
    if (seen.stats && !seen.count) options.mode = Mode::stats;
    if (const std::optional<UsageError> contradicting = contradiction(options, seen)) return *contradicting;
    return options;
}

}  // namespace keldo

namespace keldo {

std::string usageText() {
    return "Usage: keldo [OPTION]... [OUTPUT FILE NAME]\n"
           "Invents two-word aliases from a word list, sixteen a page; the ones you pick\n"
           "go to the output file (NAMES.TXT unless named; the name is upper-cased).\n"
           "\n"
           "  -t, --at=WHEN         seed as if the clock read WHEN (HH:MM[:SS[.hh]])\n"
           "  -n, --count=N         print N aliases, one a line, with no screen and no file\n"
           "  -d, --delimiter=TEXT  with -n: TEXT between the two words instead of a blank\n"
           "  -u, --unique          with -n: no alias twice\n"
           "  -l, --list=FILE       read the words from FILE, a pipe, or - (standard input)\n"
           "      --lf              let a line ending in LF alone end a word, as CR LF does\n"
           "      --stats           print the figures of the word list; no screen, no file\n"
           "  -a, --append          add to the output file instead of replacing it\n"
           "      --encoding=E      read the list as auto, cp437, utf-8, latin1 or cp1252\n"
           "  -h, --help            show this help and exit\n"
           "  -V, --version         show the version and exit\n"
           "\n"
           "The words that are not options, and all after --, are the output name.\n"
           "Keys: A to P send one alias, Z all sixteen, Esc leaves, others a new page.\n"
           "Full documentation: man keldo\n";
}

std::string versionText() { return "keldo " KELDO_VERSION "\n"; }

}  // namespace keldo
