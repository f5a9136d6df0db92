// The terminal program's frame: its runs on the terminal and without a screen, started and ended
// through the ends every frame shares (run/screen_ends.h, run/batch_ends.h), with the terminal's
// own acts: standard output and standard error, the exit prompt on the terminal, the terminal
// handed back.
#pragma once

#include "run/batch_ends.h"
#include "run/options.h"

namespace keldo {

// Opens /dev/null on each standard descriptor the parent left closed, so that no file the run
// opens takes its place. The first act of every run, before anything is opened.
void fillClosedStandardDescriptors();

// Runs a mode without a screen, `work` writing its result to standard output, and gives its exit
// code: 0, also after ReaderGone; 2 after a Refusal and 1 after a run error, each with its one
// line on standard error and no report.
int runWithoutScreen(void (*work)(const Options&), const Options& options);

// Runs the full-screen program and gives its exit code: 0 for the orderly ends, 1 after a run
// error or a start-up failure, 128 + the signal number for an ending signal, 2 when the keys
// cannot come from the terminal though standard input holds the word list.
int runKeldo(const Options& options);

}  // namespace keldo
