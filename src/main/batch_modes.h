// The modes without a screen: --help, --version, --count and --stats. They take no terminal and
// open no output file; standard output carries the result alone, and an error is one line on
// standard error. A write to standard output that fails says why in the same words for each
// ("keldo: write error: No space left on device", exit code 1); a closed pipe ends it quietly.
#pragma once

#include "run/options.h"

namespace keldo {

// Writes the usage text to standard output. Gives the exit code.
int runHelp(const Options& options);

// Writes the version text to standard output. Gives the exit code.
int runVersion(const Options& options);

// Writes options.count aliases to standard output, one a line ending in LF, in the order the
// pages would show them. Gives the exit code.
int runCount(const Options& options);

// Writes the figures of the word list to standard output, one a line. Gives the exit code.
int runStats(const Options& options);

}  // namespace keldo
