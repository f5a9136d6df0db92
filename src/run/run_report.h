// The texts that end a run, as every frame shows them: the report of a run error with the place
// it names, and the line after a run left by Esc.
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
    // The naming options were given, and the list forms aliases without them: no alias can be
    // formed is then their doing, and the report says so.
    bool namingOptions = false;
};

// The report of a run error, byte for byte: CR LF, the text, " in module KELDO    at address ",
// the location, CR LF. Our own error 80 names the list the run read, `listName` as the title
// screen names it.
std::string fatalReport(ErrorNumber number, RunLocation location, std::string_view listName = "KELDO.DAT");

// The report of a start-up failure: its text between two line ends, no location.
std::string startUpFailureReport(std::string_view text);

struct Options;

// What `failure` was: its detail, or its error text when it has none.
std::string errorMessage(const RunError& failure);

// The line on standard error that says what `failure` was: "keldo: " and its message, with its
// line end.
std::string errorLine(const RunError& failure);

// Whether the list of --list is a stream, which a command cannot name again to read the same words:
// - (standard input), or a name of anything but a regular file where the name stands now (a pipe,
// a FIFO, a terminal, the /dev/fd/N of a process substitution).
bool listIsStream(const Options& options);

// The line after a run left by Esc: how many aliases went to which file, and the command that
// shows the same pages again (the --key or --at value, and the list and naming options that
// were given). The list or a block file of a stream (listIsStream, leadsToAStream) is not named in
// it: the same seed shows the same pages with the same list and block lists given again, which
// the line says.
std::string endOfRunLine(std::uint64_t records, std::string_view outputFileName, TimeOfDay seededAt,
                         const Options& options);

// The --at value that seeds as `time` does.
std::string atOptionValue(TimeOfDay time);

// The prompt after a run error's report, and its pause before it takes a key, so that a key typed
// as the run failed is not taken for the answer.
inline constexpr std::string_view exitPromptText = "Hit any key to return to system";
inline constexpr int exitPromptPauseMs = 250;

}  // namespace keldo
