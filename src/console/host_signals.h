// The signals that end or suspend a run are held back everywhere except where the program waits
// for input, so they never cut a drawing or a write to the output log in half.
#pragma once

namespace keldo {

// Called once at start-up: holds back SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGTSTP, SIGCONT and
// SIGWINCH, and ignores SIGPIPE and SIGXFSZ so that failing writes come back as errors.
void holdSignals();

// Waits until `fd` has input or `timeoutMs` has passed (-1: no limit), with the held signals let
// through. Returns true when input waits. Throws EndingSignal when an ending signal arrived.
bool waitForInput(int fd, int timeoutMs);

// Puts the signal mask and handlers back as they were found (the last act of every end).
void releaseSignals();

}  // namespace keldo
