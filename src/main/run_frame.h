// The terminal program's run-time frame: start-up, the orderly end, and the one place where its run
// errors are reported (the page has its own, src/web/web_frame.cpp).
#pragma once

#include "main/run_report.h"

namespace keldo {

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
