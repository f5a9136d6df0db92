#include "main/batch_modes.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "base/run_error.h"
#include "base/system_calls.h"
#include "base/text_encoding.h"
#include "console/cp437.h"
#include "generator/alias.h"
#include "generator/list_figures.h"
#include "naming/name_figures.h"
#include "naming/name_rules.h"
#include "run/alias_records.h"
#include "run/counted_aliases.h"
#include "run/list_warnings.h"
#include "run/main_sequence.h"
#include "run/name_options.h"
#include "run/options.h"
#include "main/manual_page.h"
#include "main/run_frame.h"
#include "wordlist/list_encoding.h"
#include "wordlist/word_list.h"

namespace keldo {

namespace {

// Writes all of `bytes` to standard output. A reader that has gone ends the run quietly; any other
// failure raises deviceIoError with the one line every mode without a screen gives for it, as GNU
// tools word it: "write error: No space left on device".
void writeResult(std::string_view bytes) {
    const int failure = writeAll(STDOUT_FILENO, bytes);
    if (failure == EPIPE) throw ReaderGone{};
    if (failure != 0) fatalError(error::deviceIoError, "write error: " + systemReason(failure));
}

void writeUsage(const Options&) { writeResult(usageText(manualCommand())); }

void writeVersion(const Options&) { writeResult(versionText()); }

// A word's control bytes would act on a terminal (an escape sequence in a list could clear it,
// move its cursor or retitle its window): there they go out as '?', by the plain-text screen's
// rule. Bytes from `from` on are made harmless.
void makeHarmless(std::string& text, std::size_t from, TextEncoding encoding) {
    for (std::size_t i = from; i < text.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(text[i]);
        if (encoding == TextEncoding::cp437) {
            text[i] = plainTextByte(byte, true);
        } else if (byte == 0xC2 && i + 1 < text.size() && static_cast<std::uint8_t>(text[i + 1]) <= 0x9F) {
            // The C1 controls of a UTF-8 list are C2 80 to C2 9F; a valid list holds no C2 alone.
            text.replace(i, 2, "?");
        } else if (byte < 0x20 || byte == 0x7F) {
            text[i] = '?';
        }
    }
}

void writeAliases(const Options& options) {
    OpenFile listFile;
    const WordList words = loadWordList(listFile, listSource(options));
    // Said before the aliases, which it may explain; --stats says it among its warnings.
    if (const std::string hint = listHint(words, listShownAs(options)); !hint.empty()) writeAll(STDERR_FILENO, hint);
    // The words' bytes go out as they are held, unless they go to a terminal: a list of code page
    // 437 or UTF-8 as its bytes, one in ISO 8859-1 or code page 1252 as UTF-8.
    const TextEncoding encoding = words.textEncoding();
    const bool toTerminal = ::isatty(STDOUT_FILENO) == 1;
    CountedAliases aliases(words, options, listShownAs(options));

    constexpr std::size_t flushAt = 64 * 1024;
    std::string out;
    out.reserve(flushAt + 2 * 32768);
    std::optional<AliasRecords> records;
    if (options.format != OutputFormat::text) {
        records.emplace(options.format, encoding, aliases.delimiter());
        out += records->header();
    }
    for (std::uint64_t printed = 0; printed < options.count; ++printed) {
        std::optional<AliasWords> alias;
        try {
            alias = aliases.next();
        } catch (const RunError&) {
            // Every alias composed before the error goes out first, as the screen's sends do.
            writeResult(out);
            throw;
        }
        if (!alias) {
            // Every different alias the list gives is out: then why there are no more.
            writeResult(out);
            aliases.raiseAllGiven();
        }
        const std::size_t start = out.size();
        if (records) {
            records->append(out, *alias);
            // A JSON record escapes its controls; a CSV field's go out as '?', by the rule below.
            if (toTerminal && options.format == OutputFormat::csv) makeHarmless(out, start, TextEncoding::utf8);
        } else {
            out += alias->lead;
            if (toTerminal) makeHarmless(out, start, encoding);
            // The delimiter is the user's own, and goes out as given.
            out += aliases.delimiter();
            const std::size_t tailStart = out.size();
            out += alias->tail;
            if (toTerminal) makeHarmless(out, tailStart, encoding);
            out += '\n';
        }
        if (out.size() >= flushAt) {
            writeResult(out);
            out.clear();
        }
    }
    writeResult(out);
}

void writeFigures(const Options& options) {
    OpenFile listFile;
    const WordList words = loadWordList(listFile, listSource(options));
    const ClassCounts& classes = words.classCounts();
    std::string out;
    const auto figure = [&out](std::string_view name, std::uint64_t value) {
        out += name;
        out += ": ";
        out += std::to_string(value);
        out += '\n';
    };
    figure("words", static_cast<std::uint64_t>(words.count()));
    out += "encoding: ";
    out += encodingName(words.encoding());
    out += '\n';
    figure("plain words", static_cast<std::uint64_t>(classes.plain));
    figure("lead words", static_cast<std::uint64_t>(classes.lead));
    figure("tail words", static_cast<std::uint64_t>(classes.tail));
    figure("excluded words", static_cast<std::uint64_t>(classes.excluded));
    figure("pairs allowed", allowedPairs(classes));
    // The figures of what the generator gives under the naming options, those of the list alone
    // without them.
    NameRules rules = namingRules(options, words, " ");
    const CycleFigures named = cycleFigures(words, rules);
    const std::uint64_t reachable = named.reachablePairs;
    // The list's own reachable pairs, for its warnings: the cheaper count, where the options
    // leave out some.
    const std::uint64_t plainReachable = rules.none() ? reachable : reachablePairs(words);
    figure("pairs reachable", reachable);
    figure("first pages a day", reachable == 0 ? 0 : rules.none() ? firstPagesInADay(words) : firstPagesInADay(words, rules));
    out += "fingerprint: " + listFingerprint(words) + "\n";
    // printf's rounding, which the C library has loaded already (to_chars of a double would bind
    // the maths library at every start).
    char bits[32];
    std::snprintf(bits, sizeof bits, "%.2f", named.entropyBits);
    out += "entropy per alias: ";
    out += bits;
    out += " bits\n";
    figure("aliases before a repeat is 1% likely", aliasesBeforeARepeat(named.collisionChance, 0.01));
    figure("aliases before a repeat is 50% likely", aliasesBeforeARepeat(named.collisionChance, 0.5));
    // What the figures do not show: the things that make a list give poor aliases.
    std::string warnings =
        listWarnings(words, {.classes = classes, .reachablePairs = plainReachable, .lfEndsItems = options.lfEndsItems},
                     listShownAs(options));
    if (plainReachable != 0 && reachable == 0) {
        warnings += "keldo: " + listShownAs(options) + ": no alias can be formed with" + namingOptionsText(options) +
                    ": they rule out every alias the generator can give; drop one, or use another list\n";
    }
    // The lines follow the figures, and reach standard error though the figures find no room or
    // no reader: they are about the list, wherever its figures went.
    try {
        writeResult(out);
    } catch (...) {
        if (!warnings.empty()) writeAll(STDERR_FILENO, warnings);
        throw;
    }
    if (!warnings.empty()) writeAll(STDERR_FILENO, warnings);
}

}  // namespace

int runHelp(const Options& options) { return runWithoutScreen(writeUsage, options); }

int runVersion(const Options& options) { return runWithoutScreen(writeVersion, options); }

int runCount(const Options& options) {
    return runWithoutScreen(writeAliases, options);
}

int runStats(const Options& options) {
    return runWithoutScreen(writeFigures, options);
}

}  // namespace keldo
