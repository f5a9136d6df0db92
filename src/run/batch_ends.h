// How a run without a screen ends, written once for every frame that has one: the terminal
// program's -n and --stats, and a call of the JavaScript module. The run's work is done by the
// frame; what ended it becomes an exit code and the one line that says why.
#pragma once

#include <exception>
#include <string>

namespace keldo {

// Raised by a run without a screen when standard output is a pipe whose reader has gone: the end
// the reader chose.
struct ReaderGone {};

// How a run without a screen ended.
struct BatchEnd {
    // 0: it ran through, or its reader went; 1: a run error (memory that ran out included);
    // 2: a refusal, or a command line the parser turned down.
    int exitCode = 0;
    // What went wrong, without the program's name before it and the line end after it; empty for
    // exit code 0.
    std::string message;
};

// What the exception `ended` makes of the run. Rethrows what is no end of a run.
BatchEnd batchEndOf(std::exception_ptr ended);

// Runs `work` and gives how it ended.
template <typename Work>
BatchEnd runBatch(Work&& work) {
    try {
        work();
        return {};
    } catch (...) {
        return batchEndOf(std::current_exception());
    }
}

}  // namespace keldo
