// Runs the built keldo program with its standard streams redirected: input from bytes, output and
// error captured. No terminal is involved (see pty_terminal.h for that).
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace keldo::test {

struct ProgramResult {
    int exitCode = -1;    // the exit status, or -1 when the program died by a signal
    int signal = 0;       // the signal that ended it, if any
    std::string output;   // everything written to standard output
    std::string errors;   // everything written to standard error
};

// The path of the keldo program under test.
std::filesystem::path keldoProgram();

// Runs keldo with `arguments` in `directory`, `input` as its standard input (then its end), and
// extra environment entries NAME=VALUE. Gives up and kills it after 30 seconds.
ProgramResult runKeldo(const std::filesystem::path& directory, const std::vector<std::string>& arguments,
                       const std::string& input = "", const std::vector<std::string>& environment = {});

// Runs `argv` (argv[0] searched on PATH) in `directory` in a session of its own, without a
// controlling terminal; input and environment as for runKeldo. Whatever it starts is ended with it:
// after `timeoutSeconds`, or once it has ended, every process left in its group is killed.
ProgramResult runCommand(const std::filesystem::path& directory, const std::vector<std::string>& argv,
                         const std::string& input = "", const std::vector<std::string>& environment = {},
                         int timeoutSeconds = 30);

// Environment entries that start the program's clock at `timeOfDay` ("hh:mm:ss", local time in
// UTC) through libfaketime, so that the seed second of a run is known.
std::vector<std::string> fixedClock(const std::string& timeOfDay);

// Whether the process `pid` has the file `path` open.
bool holdsOpen(pid_t pid, const std::filesystem::path& path);

}  // namespace keldo::test
