// The run-time frame: start-up, the orderly end, and the one place where a run error is reported.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/run_error.h"
#include "generator/random_source.h"

namespace keldo {

// The steps of a run, numbered as a report shows them.
enum class Step : std::uint16_t {
    startUp = 1,  // before the main sequence
    loadWordList = 2,
    openOutputLog = 3,
    paintTitleScreen = 4,
    seedFromClock = 5,
    fillPage = 6,
    waitForCommand = 7,
    exit = 8,
};

// Where the run was when a request failed: the step under way and the number of pages filled so
// far. A report shows it as "SSSS:PPPP" (hexadecimal), so "0007:0003" is the key wait of the
// third page, and "0002:0000" the loading of the word list.
struct RunLocation {
    Step step = Step::startUp;
    std::uint16_t pagesFilled = 0;
};

// The report of a run error, byte for byte: CR LF, the text, " in module KELDO    at address ",
// the location, CR LF.
std::string fatalReport(ErrorNumber number, RunLocation location);

// The report of a start-up failure: its text between two line ends, no location.
std::string startUpFailureReport(std::string_view text);

struct Options;

// The line on standard error that says what `failure` was: "keldo: " and its detail, or its
// error text when it has none; with its line end.
std::string errorLine(const RunError& failure);

// The line after a run left by Esc: how many aliases went to which file, and the command that
// shows the same pages again (the --at value, and the list options that were given).
std::string endOfRunLine(std::uint64_t records, std::string_view outputFileName, TimeOfDay seededAt,
                         const Options& options);

// The --at value that seeds as `time` does.
std::string atOptionValue(TimeOfDay time);

// Opens /dev/null on each standard descriptor the parent left closed, so that no file the run
// opens takes its place. The first act of every run, before anything is opened.
void fillClosedStandardDescriptors();

// Raised by a mode without a screen when standard output is a pipe whose reader has gone: the
// end the reader chose.
struct ReaderGone {};

// Runs a mode without a screen, `work` writing its result to standard output, and gives its exit
// code: 0, also after ReaderGone; 2 after a Refusal and 1 after a run error, each with its one
// line on standard error and no report.
int runWithoutScreen(void (*work)(const Options&), const Options& options);

// Runs the full-screen program and gives its exit code: 0 for the orderly ends, 1 after a run
// error or a start-up failure, 128 + the signal number for an ending signal, 2 when the keys
// cannot come from the terminal though standard input holds the word list.
int runKeldo(const Options& options);

}  // namespace keldo
