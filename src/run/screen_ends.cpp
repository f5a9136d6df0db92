#include "run/screen_ends.h"

#include <new>

#include "base/ending_signal.h"
#include "console/wait_ends.h"

namespace keldo {

namespace {

// Reports `failure` and every further error met while closing the files and keeping them, each
// once, then prompts.
int endAfterRunError(Run& run, RunError failure, ScreenFrame& frame) {
    frame.leaveScreen(run);
    for (;;) {
        frame.report(run, failure);
        try {
            closeOpenFiles(run);
            break;
        } catch (const RunError& next) {
            failure = next;
        }
    }
    try {
        frame.keepFiles(run);
    } catch (const RunError& unkept) {
        frame.report(run, unkept);
    }
    frame.exitPrompt(run);
    return 1;
}

int endRefused(Run& run, const Refusal& refusal, ScreenFrame& frame) {
    frame.leaveScreen(run);
    try {
        closeOpenFiles(run);
    } catch (const RunError&) {
        // Nothing was written to the log: there is nothing to lose.
    }
    frame.refused(run, refusal);
    return 2;
}

// An ending signal arrived, in the run or while it was ending: the log written out as far as it
// can be without waiting. A failure of the write-out is still reported, but nothing waits any
// more: neither for room on standard output nor for a key, nor for the files to be kept.
int endForSignal(Run& run, int number, ScreenFrame& frame) {
    stopWaiting();
    frame.leaveScreen(run);
    for (;;) {
        try {
            closeOpenFiles(run);
            break;
        } catch (const RunError& failure) {
            frame.report(run, failure);
        }
    }
    return 128 + number;
}

int endInOrder(Run& run, ScreenFrame& frame) {
    try {
        closeOpenFiles(run);
        frame.keepFiles(run);
    } catch (const RunError& failure) {
        return endAfterRunError(run, failure, frame);
    }
    frame.leaveScreen(run);
    return 0;
}

int endOf(Run& run, const Options& options, ScreenFrame& frame) {
    // The ends wait too (a report to a full pipe, the exit prompt): an ending signal there ends
    // the end as it would have ended the run.
    try {
        try {
            mainSequence(run, options);
            return endInOrder(run, frame);
        } catch (const RunError& failure) {
            return endAfterRunError(run, failure, frame);
        } catch (const Refusal& refusal) {
            return endRefused(run, refusal, frame);
        } catch (const InputExhausted&) {
            return endInOrder(run, frame);
        } catch (const std::bad_alloc&) {
            return endAfterRunError(run, RunError{error::outOfMemory, {}}, frame);
        }
    } catch (const EndingSignal& ending) {
        return endForSignal(run, ending.number, frame);
    }
}

}  // namespace

int runToItsEnd(Run* run, const Options& options, ScreenFrame& frame) {
    if (run == nullptr) {
        frame.startUpFailed("Out of memory");
        return 1;
    }
    run->beforeScreen = &frame;
    const int code = endOf(*run, options, frame);
    run->console.handBack();
    return code;
}

}  // namespace keldo
