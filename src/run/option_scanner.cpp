/*
 * Walks the arguments once from left to right, `next` standing at the first one not yet read. An
 * option that needs a value and has none in its own argument takes the one at `next` and moves it
 * on. Each option read goes through the `found` lambda, which says whether the scan goes on. A
 * refusal returns the options and words gathered so far, so the caller can still judge what stood
 * before it. Values and words are views, so the characters of the arguments must outlive the Scan.
 */
#include "run/option_scanner.h"

#include <optional>

#include "base/quoted.h"

namespace keldo {

namespace {

std::optional<std::size_t> shortOption(std::span<const OptionSpelling> spellings, char name) {
    for (std::size_t i = 0; i < spellings.size(); ++i) {
        // A spelling with no short name holds 0; without the first test, a zero character in an
        // argument would match it.
        if (spellings[i].shortName != 0 && spellings[i].shortName == name) return i;
    }
    return std::nullopt;
}

// The long option `name` stands for: its exact name, else the one option it begins. Sets
// `refusal` when it is unknown or begins several; `written` is the whole argument.
std::optional<std::size_t> longOption(std::span<const OptionSpelling> spellings, std::string_view name,
                                      std::string_view written, std::string& refusal) {
    std::optional<std::size_t> found;
    std::string possibilities;
    int matches = 0;
    for (std::size_t i = 0; i < spellings.size(); ++i) {
        // An exact name wins at once, even after shorter beginnings have matched. Otherwise
        // `found` counts only with a single match: with keldo's table, --a begins at, ascii and
        // append and is refused with those three, in table order.
        if (spellings[i].longName == name) return i;
        if (spellings[i].longName.starts_with(name)) {
            found = i;
            ++matches;
            possibilities += " '--" + std::string(spellings[i].longName) + "'";
        }
    }
    if (matches == 1) return found;
    if (matches == 0) {
        refusal = "unrecognized option " + quoted(written);
    } else {
        refusal = "option " + quoted(written) + " is ambiguous; possibilities:" + possibilities;
    }
    return std::nullopt;
}

}  // namespace

Scan scanArguments(std::span<const std::string_view> arguments, std::span<const OptionSpelling> spellings,
                   bool posixlyCorrect) {
    Scan scan;
    std::size_t next = 0;
    // Records an option found; false when it ends the scan.
    const auto found = [&](std::size_t index, std::string_view value) {
        scan.options.push_back({index, value});
        scan.ended = spellings[index].endsScan;
        return !scan.ended;
    };

    while (next < arguments.size()) {
        const std::string_view argument = arguments[next];
        if (argument == "--") {
            // Steps past "--" so that the insertion at the end does not take it as a word.
            ++next;
            break;
        }
        if (argument.size() < 2 || argument[0] != '-') {
            // `next` stays on this word, so the insertion at the end takes it along with all that
            // follows.
            if (posixlyCorrect) break;
            scan.words.push_back(argument);
            ++next;
            continue;
        }
        ++next;

        if (argument[1] == '-') {
            const std::string_view body = argument.substr(2);
            const std::size_t equals = body.find('=');
            const std::string_view name = body.substr(0, equals);
            // getopt names an option it cannot take by the whole argument, value and all.
            if (name.empty()) {
                // An argument such as "--=x" comes here; longOption would find that an empty name
                // begins every option and call it ambiguous.
                scan.refusal = "unrecognized option " + quoted(argument);
                return scan;
            }
            const std::optional<std::size_t> index = longOption(spellings, name, argument, scan.refusal);
            if (!index) return scan;
            const OptionSpelling& spelling = spellings[*index];
            const std::string shownName = "--" + std::string(spelling.longName);
            std::string_view value;
            // "--list=" gives an empty value, while "--list" with no "=" takes the next argument,
            // even one that looks like an option.
            if (equals != std::string_view::npos) {
                if (!spelling.takesValue) {
                    scan.refusal = "option " + quoted(shownName) + " doesn't allow an argument";
                    return scan;
                }
                value = body.substr(equals + 1);
            } else if (spelling.takesValue) {
                if (next == arguments.size()) {
                    scan.refusal = "option " + quoted(shownName) + " requires an argument";
                    return scan;
                }
                value = arguments[next++];
            }
            if (!found(*index, value)) return scan;
            continue;
        }

        for (std::size_t at = 1; at < argument.size(); ++at) {
            const std::optional<std::size_t> index = shortOption(spellings, argument[at]);
            if (!index) {
                scan.refusal = "invalid option -- " + quoted(argument.substr(at, 1));
                return scan;
            }
            std::string_view value;
            if (spellings[*index].takesValue) {
                // In "-an5", a is recorded first, then n takes "5" as its value; in "-an 5", n
                // ends the argument and the next one is taken.
                if (at + 1 < argument.size()) {
                    value = argument.substr(at + 1);
                } else if (next < arguments.size()) {
                    value = arguments[next++];
                } else {
                    scan.refusal = "option requires an argument -- " + quoted(argument.substr(at, 1));
                    return scan;
                }
                // The rest of the argument, if any, was the value: nothing more to read in it.
                at = argument.size();
            }
            // Ends the scan even inside a bundle: in "-hx", the x is not looked at.
            if (!found(*index, value)) return scan;
        }
    }

    // Adds nothing when the loop ran to the end; after a break it takes the rest unread, dashes
    // and all.
    scan.words.insert(scan.words.end(), arguments.begin() + static_cast<std::ptrdiff_t>(next), arguments.end());
    return scan;
}

}  // namespace keldo
