// The signals that end or suspend a run are held back everywhere except where the program waits
// for input, so they never cut a drawing or a write to the output log in half.
#pragma once

#include <termios.h>

#include <string_view>

#include "console/wait_ends.h"

namespace keldo {

// Called once at start-up, before the console's first operation: holds back SIGTERM, SIGHUP,
// SIGQUIT, SIGINT, SIGTSTP, SIGCONT and SIGWINCH, ignores SIGPIPE and SIGXFSZ so that failing
// writes come back as errors, and catches the crash signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT) to put the terminal back before the process dies of them.
void holdSignals();

// Waits until `fd` has input or `timeoutMs` has passed (-1: no limit), with the held signals let
// through. Returns true when input waits. Throws EndingSignal when an ending signal arrived. A
// SIGTSTP stops the process here; SIGCONT and SIGWINCH are taken and change nothing.
bool waitForInput(int fd, int timeoutMs);

// What ended a wait of the console.
enum class Wakening {
    input,    // input waits on the descriptor (or its end, or an error)
    timeout,
    suspend,  // SIGTSTP: hand the terminal back, then call stopProcess
    resume,   // SIGCONT: the process went on after a stop; take the terminal over again
    resize,   // SIGWINCH: the terminal changed its size
};

// Waits as waitForInput does, but reports the signals that concern the screen instead of acting
// on them. Throws EndingSignal when an ending signal arrived.
Wakening waitForWakening(int fd, int timeoutMs);

// Stops the process as SIGTSTP does by default; returns once it goes on (SIGCONT).
void stopProcess();

// What a crash signal puts back before the process dies: `bytes` written to `fd` (the terminal's
// modes reset by escape sequences) and, when `modes` is given, those terminal modes set on `fd`.
// The bytes are copied; at most 512 are kept.
void setCrashRestore(int fd, std::string_view bytes, const termios* modes);
void clearCrashRestore();

// The terminal modes found at start, before anything changed them: put back on `fd` when a crash
// signal ends the process, and while the process is stopped.
void keepStartModes(int fd, const termios& modes);

// Puts the signal mask and handlers back as they were found (the last act of every end). Held
// signals that arrived after the last wait are dropped: the run is ending in order already.
void releaseSignals();

}  // namespace keldo
