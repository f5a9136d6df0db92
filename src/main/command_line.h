// The program's entry: the command line parsed, then the mode it asks for.
#pragma once

namespace keldo {

// Parses the command line and runs what it asks for; gives the exit code: 2 for a usage error
// (one line on standard error and a pointer to --help, nothing opened).
int keldoMain(int argc, char** argv);

}  // namespace keldo
