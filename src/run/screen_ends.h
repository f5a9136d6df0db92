// How a run with a screen ends, written once for every frame that has one (the terminal
// program's, the page's): the order of closing the files, reporting, prompting and handing the
// screen back, whatever ended the run. A frame says only how it does each act.
#pragma once

#include <memory>
#include <string_view>

#include "base/run_error.h"
#include "run/main_sequence.h"
#include "run/options.h"

namespace keldo {

// The acts of a frame at the ends of a run, in the words of its platform; and where it shows
// what the run says before its screen opens (runToItsEnd hands it to the run).
class ScreenFrame : public BeforeScreen {
public:
    virtual ~ScreenFrame() = default;

    // No room for the run-wide objects: the start-up failure `text`, where the frame writes
    // reports.
    virtual void startUpFailed(std::string_view text) = 0;
    // The screen is done with: from here on what the frame writes is read beside it or after it
    // (the terminal's normal screen), not drawn on it. Called before the first report or line,
    // and once the files are closed at an orderly end.
    virtual void leaveScreen(Run& run) = 0;
    // The report of `failure` and its line, where the frame shows them.
    virtual void report(Run& run, const RunError& failure) = 0;
    // The line of a run turned down before it showed or wrote anything.
    virtual void refused(Run& run, const Refusal& refusal) = 0;
    // After the files are closed at an end that may still wait: a frame that keeps the output
    // file elsewhere keeps it now. Raises the run errors of doing so.
    virtual void keepFiles(Run& run) { static_cast<void>(run); }
    // After a run error's reports: the exit prompt, where somebody can answer it.
    virtual void exitPrompt(Run& run) = 0;

protected:
    ScreenFrame() = default;
    ScreenFrame(const ScreenFrame&) = delete;
    ScreenFrame& operator=(const ScreenFrame&) = delete;
};

// Runs the main sequence on `run` (none: there was no room for it) with `options`, and ends it as
// whatever ended it asks, through `frame`'s acts; the console has handed the screen back when it
// returns. Gives the exit code: 0 for the orderly ends (Esc, the end of redirected input), 1 after
// a run error or a start-up failure, 2 after a refusal, 128 + n after the ending signal n.
int runToItsEnd(Run* run, const Options& options, ScreenFrame& frame);

}  // namespace keldo
