/*
 * Builds the closing texts of a run as strings and leaves the printing to the caller. Run errors
 * take two forms: a framed report with the step and page count, and a plain line for standard
 * error. For a run that ended in order, the closing line is put together as a command from the
 * seed and the options given, with streams described in words because a command cannot name them
 * again.
 */
#include "run/run_report.h"

#include <algorithm>
#include <cstdio>

#include "base/quoted.h"
#include "run/error_table.h"
#include "run/name_options.h"
#include "run/options.h"

namespace keldo {

namespace {

// Padded with blanks to eight characters; the blanks are part of the report's exact bytes, so
// trimming them changes it.
constexpr std::string_view moduleName = "KELDO   ";

}  // namespace

std::string fatalReport(ErrorNumber number, RunLocation location, std::string_view listName) {
    // Two 16-bit values take four hex digits each: with the colon and the terminating null, 10 of
    // the 16 bytes.
    char address[16];
    std::snprintf(address, sizeof address, "%04X:%04X", static_cast<unsigned>(location.step),
                  static_cast<unsigned>(location.pagesFilled));
    std::string report = "\r\n";
    if (number == error::noAliasCanBeFormed) {
        report += "No alias can be formed from ";
        report += listName;
        if (location.namingOptions) report += " with these options";
    } else {
        report += errorText(number);
    }
    report += " in module ";
    report += moduleName;
    report += " at address ";
    report += address;
    report += "\r\n";
    return report;
}

std::string startUpFailureReport(std::string_view text) { return "\r\n" + std::string(text) + "\r\n"; }

std::string errorMessage(const RunError& failure) {
    return failure.detail.empty() ? std::string(errorText(failure.number)) : failure.detail;
}

std::string errorLine(const RunError& failure) { return "keldo: " + errorMessage(failure) + "\n"; }

bool listIsStream(const Options& options) {
    if (options.listFile == "-") return true;
    return !options.listFile.empty() && leadsToAStream(options.listFile);
}

std::string endOfRunLine(std::uint64_t records, std::string_view outputFileName, TimeOfDay seededAt,
                         const Options& options) {
    // A key that was given wins over the time, even an empty one, since the test is for its
    // presence.
    std::string line = "keldo: " + std::to_string(records) + (records == 1 ? " alias" : " aliases") + " written to " +
                       quotedName(outputFileName) + "; keldo " +
                       (options.key ? "--key " + quotedName(*options.key) : "--at " + atOptionValue(seededAt));
    const bool stream = listIsStream(options);
    if (!options.listFile.empty() && !stream) line += " --list " + quotedName(options.listFile);
    if (options.lfEndsItems) line += " --lf";
    // The same aliases would look otherwise under another reading of the list's bytes.
    switch (options.encoding) {
    case EncodingChoice::automatic: break;
    case EncodingChoice::cp437: line += " --encoding=cp437"; break;
    case EncodingChoice::utf8: line += " --encoding=utf-8"; break;
    case EncodingChoice::latin1: line += " --encoding=latin1"; break;
    case EncodingChoice::cp1252: line += " --encoding=cp1252"; break;
    }
    line += namingOptionsText(options, StreamBlockFiles::leftOut);
    const auto streamBlockFiles = std::count_if(options.blockFiles.begin(), options.blockFiles.end(), leadsToAStream);
    // Standard input as the list and two block streams give " with the same list and block lists".
    if (stream || streamBlockFiles > 0) {
        line += " with the same ";
        if (stream) line += streamBlockFiles > 0 ? "list and " : "list";
        if (streamBlockFiles > 0) line += streamBlockFiles == 1 ? "block list" : "block lists";
    }
    return line + " shows these pages again\n";
}

std::string atOptionValue(TimeOfDay time) {
    const float seed = seedValue(time);
    // Just before midnight the clock rounds to 24:00:00, which --at does not take: the same seed
    // comes from the last half second of the day.
    if (seed >= 240000.0f) return "23:59:59.50";
    // The digits of the seed read as HHMMSS: 93005 gives 9, then 930 % 100 = 30, then 05, so
    // "09:30:05".
    const int value = static_cast<int>(seed);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", value / 10000, value / 100 % 100, value % 100);
    return text;
}

}  // namespace keldo
