// Runs the built keldo program with its standard streams redirected: input from bytes, output and
// error captured. No terminal is involved (see pty_terminal.h for that).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace keldo::test {

struct ProgramResult {
    int exitCode = -1;      // the exit status, or -1 when the program died by a signal
    int signal = 0;         // the signal that ended it, if any
    std::string output;     // everything written to standard output
    std::string errors;     // everything written to standard error
    bool timedOut = false;  // the time limit passed before the run ended and closed its outputs
};

// The path of the keldo program under test.
std::filesystem::path keldoProgram();

// The sample list as the program under test names it in its messages: the source tree's, which
// the build folder links beside the program.
std::string builtSampleList();

// Runs `program` (a path, or a name looked up in PATH) with `arguments` in `directory`, `input` as
// its standard input (then its end), and extra environment entries NAME=VALUE, without a
// controlling terminal. Gives up after `timeLimit` and kills it with whatever it started in its
// process group; what it started and left running when it ended is killed too, and so is all of
// it when the test process ends first, however it ends (ChildProcess::forkGroup).
ProgramResult runProgram(const std::filesystem::path& program, const std::filesystem::path& directory,
                         const std::vector<std::string>& arguments, const std::string& input = "",
                         const std::vector<std::string>& environment = {},
                         std::chrono::seconds timeLimit = std::chrono::seconds(30));

// runProgram for the keldo program under test.
ProgramResult runKeldo(const std::filesystem::path& directory, const std::vector<std::string>& arguments,
                       const std::string& input = "", const std::vector<std::string>& environment = {});

// Environment entries that start the program's clock at `timeOfDay` ("hh:mm:ss", local time in
// UTC) through libfaketime, so that the seed second of a run is known.
std::vector<std::string> fixedClock(const std::string& timeOfDay);

// Whether the process `pid` has the file `path` open.
bool holdsOpen(pid_t pid, const std::filesystem::path& path);

}  // namespace keldo::test
