// The modes without a screen: --count and --stats. They take no terminal and open no output
// file; standard output carries the result alone, and an error is one line on standard error.
#pragma once

#include "run/options.h"

namespace keldo {

// Writes options.count aliases to standard output, one a line ending in LF, in the order the
// pages would show them. A closed pipe ends it quietly. Gives the exit code.
int runCount(const Options& options);

// Writes the figures of the word list to standard output, one a line. Gives the exit code.
int runStats(const Options& options);

}  // namespace keldo
