// The signals that end a run in order: sent from outside (SIGTERM, SIGHUP, SIGINT, SIGQUIT), they
// are held back while the program works and taken where it waits, so that they never cut a
// drawing or a write in half. Work that may run long without waiting (loading a large word list)
// looks for them itself.
#pragma once

#include <span>

namespace keldo {

// An ending signal arrived: the frame writes out the output log, hands the terminal back and
// exits with 128 + number.
struct EndingSignal {
    int number;
};

// The ending signals, most urgent first.
std::span<const int> endingSignalNumbers();

// Throws EndingSignal when an ending signal is pending (held back and not yet taken), taking it.
// Costs one system call: meant for every few hundred kilobytes of work, not every byte.
void giveWayToEndingSignal();

}  // namespace keldo
