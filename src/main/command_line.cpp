/*
 * Parses the arguments into either options or a refusal; a refusal ends the run before any mode
 * starts, and otherwise the chosen mode's result is the exit code.
 */
#include "main/command_line.h"

#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/system_calls.h"
#include "main/batch_modes.h"
#include "run/options.h"
#include "main/run_frame.h"

namespace keldo {

int keldoMain(int argc, char** argv) {
    // Comes first because a file opened later takes the lowest free descriptor, which could be 1
    // or 2.
    fillClosedStandardDescriptors();
    // The locale's characters decide how the screen shows text and how a name on standard error is
    // quoted.
    std::setlocale(LC_CTYPE, "");
    // Skips the program's name; with argc 0 the range is empty.
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    // Only the variable's presence counts, so an empty value also turns it on.
    const std::variant<Options, UsageError> parsed = parseOptions(arguments, std::getenv("POSIXLY_CORRECT") != nullptr);
    if (const UsageError* refusal = std::get_if<UsageError>(&parsed)) {
        writeAll(STDERR_FILENO, "keldo: " + refusal->message + "\nTry 'keldo --help' for more information.\n");
        return 2;
    }
    const Options& options = std::get<Options>(parsed);
    switch (options.mode) {
    case Mode::help: return runHelp(options);
    case Mode::version: return runVersion(options);
    case Mode::count: return runCount(options);
    case Mode::stats: return runStats(options);
    // Leaves the switch for the call below it.
    case Mode::screen: break;
    }
    return runKeldo(options);
}

}  // namespace keldo
