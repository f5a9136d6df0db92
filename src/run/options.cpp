#include "run/options.h"

#include <array>
#include <charconv>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "base/quoted.h"

namespace keldo {

namespace {

enum class Key : std::uint8_t { help, version, at, count, delimiter, unique, list, lf, stats, append, force, encoding };

struct OptionRule {
    Key key;
    char shortName;  // 0: long form only
    std::string_view longName;
    bool takesValue;
};

constexpr std::array<OptionRule, 12> optionRules{{
    {Key::help, 'h', "help", false},
    {Key::version, 'V', "version", false},
    {Key::at, 't', "at", true},
    {Key::count, 'n', "count", true},
    {Key::delimiter, 'd', "delimiter", true},
    {Key::unique, 'u', "unique", false},
    {Key::list, 'l', "list", true},
    {Key::lf, 0, "lf", false},
    {Key::stats, 0, "stats", false},
    {Key::append, 'a', "append", false},
    {Key::force, 'f', "force", false},
    {Key::encoding, 0, "encoding", true},
}};

UsageError refused(std::string message) { return UsageError{std::move(message)}; }

const OptionRule* shortOption(char name) {
    for (const OptionRule& rule : optionRules) {
        if (rule.shortName != 0 && rule.shortName == name) return &rule;
    }
    return nullptr;
}

// The long option `name` stands for: its exact name, else the one option it begins. Sets
// `error` when it is unknown or begins several.
const OptionRule* longOption(std::string_view name, std::string_view written, std::optional<UsageError>& error) {
    const OptionRule* found = nullptr;
    std::string possibilities;
    int matches = 0;
    for (const OptionRule& rule : optionRules) {
        if (rule.longName == name) return &rule;
        if (rule.longName.starts_with(name)) {
            found = &rule;
            ++matches;
            possibilities += " '--" + std::string(rule.longName) + "'";
        }
    }
    if (matches == 1) return found;
    if (matches == 0) {
        error = refused("unrecognized option " + quoted(written));
    } else {
        error = refused("option " + quoted(written) + " is ambiguous; possibilities:" + possibilities);
    }
    return nullptr;
}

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
    if (options.force) return refused("--force cannot be used with " + mode + ", which writes no output file");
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
    Options options;
    Seen seen;
    std::size_t next = 0;
    std::optional<UsageError> error;
    // The arguments that are not options, in order: the command tail.
    std::vector<std::string_view> words;

    // Sets what option `rule` says, its value given; false when the option ends the parse.
    const auto take = [&](const OptionRule& rule, std::string_view value) -> bool {
        switch (rule.key) {
        case Key::help: options.mode = Mode::help; return false;
        case Key::version: options.mode = Mode::version; return false;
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
        case Key::force: options.force = true; break;
        case Key::list: break;
        case Key::encoding: break;
        }
        error = takeValue(options, rule.key, value);
        return !error;
    };

    while (next < arguments.size()) {
        const std::string_view argument = arguments[next];
        if (argument == "--") {
            ++next;
            break;
        }
        if (argument.size() < 2 || argument[0] != '-') {
            if (posixlyCorrect) break;
            words.push_back(argument);
            ++next;
            continue;
        }
        ++next;

        if (argument[1] == '-') {
            const std::string_view body = argument.substr(2);
            const std::size_t equals = body.find('=');
            const std::string_view name = body.substr(0, equals);
            // getopt names an option it cannot take by the whole argument, value and all.
            if (name.empty()) return refused("unrecognized option " + quoted(argument));
            const OptionRule* rule = longOption(name, argument, error);
            if (rule == nullptr) return *error;
            const std::string shownName = "--" + std::string(rule->longName);
            std::string_view value;
            if (equals != std::string_view::npos) {
                if (!rule->takesValue) return refused("option " + quoted(shownName) + " doesn't allow an argument");
                value = body.substr(equals + 1);
            } else if (rule->takesValue) {
                if (next == arguments.size()) return refused("option " + quoted(shownName) + " requires an argument");
                value = arguments[next++];
            }
            if (!take(*rule, value)) {
                if (error) return *error;
                return options;
            }
            continue;
        }

        for (std::size_t at = 1; at < argument.size(); ++at) {
            const OptionRule* rule = shortOption(argument[at]);
            if (rule == nullptr) return refused("invalid option -- " + quoted(argument.substr(at, 1)));
            std::string_view value;
            if (rule->takesValue) {
                if (at + 1 < argument.size()) {
                    value = argument.substr(at + 1);
                } else if (next < arguments.size()) {
                    value = arguments[next++];
                } else {
                    return refused("option requires an argument -- " + quoted(argument.substr(at, 1)));
                }
                // The rest of the argument, if any, was the value: nothing more to read in it.
                at = argument.size();
            }
            if (!take(*rule, value)) {
                if (error) return *error;
                return options;
            }
        }
    }

    words.insert(words.end(), arguments.begin() + static_cast<std::ptrdiff_t>(next), arguments.end());
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) options.commandTail += ' ';
        options.commandTail += words[i];
    }
    options.hasTail = !words.empty();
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
           "  -f, --force           write to an output file that holds no KELDO aliases\n"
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
