// The one fixed order of a run, over the run-wide objects.
#pragma once

#include <unistd.h>

#include <string_view>
#include <utility>

#include "base/open_file.h"
#include "console/text_console.h"
#include "generator/random_source.h"
#include "naming/name_rules.h"
#include "run/options.h"
#include "run/run_report.h"
#include "outputlog/output_log.h"
#include "screens/console_lines.h"
#include "screens/selection_page.h"
#include "wordlist/word_list.h"

namespace keldo {

// What a frame does with the lines a run says before its screen opens (the list's hint): the
// terminal writes them on standard error, the page beside its screen, in its own words.
class BeforeScreen {
public:
    virtual void sayBeforeScreen(std::string_view lines) = 0;

protected:
    ~BeforeScreen() = default;
};

// Every run-wide object, each owned by its subsystem; they live from start-up to the end. The
// platform (the terminal's modes and signals, the page) is the frame's, taken before them and
// handed back after them.
struct Run {
    // Shown through what `choose` makes at the console's first operation.
    explicit Run(TextConsole::PresenterChoice choose) : console(std::move(choose)) {}
    // Shown through `presenter`, which outlives the run.
    explicit Run(Presenter& presenter) : console(presenter) {}

    RunLocation location;
    // The word list as the title screen names it, for the reports that name it.
    std::string listName = "KELDO.DAT";
    // Where the frame shows the lines the run says before its screen opens, such as the list's
    // hint; none for a frame that shows no such lines.
    BeforeScreen* beforeScreen = nullptr;
    // The list of --list -, when standard input holds it and the keys come from the terminal:
    // standard input as it was found.
    OpenFile listInput;
    RandomSource random;
    OpenFile wordListFile;
    WordList words;
    // What the naming options make of the aliases; none without them.
    NameRules rules;
    OutputLog log;
    TextConsole console;
    // The console as the output log's SCRN: and CONS: devices; the log keeps it until it closes.
    ConsoleLines consoleLines{console};
    SelectionPage page;
    // The time of day the generator was seeded from, set at the seeding (unless --key seeded it).
    TimeOfDay seededAt;
    // Set by the exit step: the output file as found on the disk (a device: its name as formed),
    // and that the run left by Esc.
    std::string outputFileName;
    bool leftByEsc = false;
};

// The steps from Step::loadWordList to Step::exit: load, open the log, title, seed, then pages
// and key waits until Esc, and the exit step. Returns when the run should end in order; raises
// the run errors of every step.
void mainSequence(Run& run, const Options& options);

// Closes every file still open, the output log with its buffer written out. The log is closed
// even when writing it out fails, so a second call has nothing left to fail on.
void closeOpenFiles(Run& run);

// Where the word list is and how it is read: FILE of --list, or KELDO.DAT here; --lf,
// --encoding. A list that reads standard input reads `standardInput` (standard input itself
// unless the frame moved it aside).
ListSource listSource(const Options& options, int standardInput = STDIN_FILENO);

// Whether the list of --list is standard input: "-", or a name of the file, pipe or terminal
// that standard input is.
bool listReadsStandardInput(const Options& options);

// The word list as the user knows it, for the lines on standard error: FILE of --list as given,
// "standard input" for -, or KELDO.DAT, quoted as such lines quote a file name.
std::string listShownAs(const Options& options);

// The list's own name for the title screen: the last part of FILE of --list; FILE as given for a
// stream (listIsStream), "stdin" for -; or KELDO.DAT.
std::string listTitleName(const Options& options);

}  // namespace keldo
