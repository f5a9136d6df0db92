#include "main/batch_modes.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>

#include "base/run_error.h"
#include "base/system_calls.h"
#include "base/text_encoding.h"
#include "console/cp437.h"
#include "generator/alias.h"
#include "generator/list_figures.h"
#include "run/counted_aliases.h"
#include "run/list_warnings.h"
#include "run/main_sequence.h"
#include "main/run_frame.h"
#include "wordlist/list_encoding.h"
#include "wordlist/word_list.h"

namespace keldo {

namespace {

// Writes all of `bytes` to standard output; raises deviceIoError when that fails.
void writeResult(std::string_view bytes) {
    const int failure = writeAll(STDOUT_FILENO, bytes);
    if (failure == EPIPE) throw ReaderGone{};
    if (failure != 0) {
        fatalError(error::deviceIoError,
                   "standard output: " + systemReason(failure) + (failure == ENOSPC ? "; free some space" : ""));
    }
}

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
    for (std::uint64_t printed = 0; printed < options.count; ++printed) {
        const std::optional<AliasWords> alias = aliases.next();
        if (!alias) {
            // Every different alias the list gives is out: then why there are no more.
            writeResult(out);
            aliases.raiseAllGiven();
        }
        const std::size_t start = out.size();
        out += alias->lead;
        if (toTerminal) makeHarmless(out, start, encoding);
        // The delimiter is the user's own, and goes out as given.
        out += aliases.delimiter();
        const std::size_t tailStart = out.size();
        out += alias->tail;
        if (toTerminal) makeHarmless(out, tailStart, encoding);
        out += '\n';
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
    const std::uint64_t reachable = reachablePairs(words);
    figure("pairs reachable", reachable);
    figure("first pages a day", reachable == 0 ? 0 : firstPagesInADay(words));
    writeResult(out);
    // What the figures do not show: the things that make a list give poor aliases.
    const std::string warnings =
        listWarnings(words, {.classes = classes, .reachablePairs = reachable, .lfEndsItems = options.lfEndsItems},
                     listShownAs(options));
    if (!warnings.empty()) writeAll(STDERR_FILENO, warnings);
}

}  // namespace

int runCount(const Options& options) {
    return runWithoutScreen(writeAliases, options);
}

int runStats(const Options& options) {
    return runWithoutScreen(writeFigures, options);
}

}  // namespace keldo
