// The signals that end or suspend a run are held back everywhere except where the program waits
// for input, so they never cut a drawing or a write to the output log in half.
#pragma once

#include <termios.h>

#include <string_view>

#include "console/wait_ends.h"

namespace keldo {

// Called once at start-up, before the console's first operation: holds back the ending signals
// (base/ending_signal.h), SIGTSTP, SIGCONT and SIGWINCH until a wait, ignores SIGPIPE and SIGXFSZ
// so that failing writes come back as errors, and catches the crash signals (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT) to put the terminal back before the process dies of them.
void takeOverSignals();

// Waits until `fd` has input or `timeoutMs` has passed (-1: no limit), with the held signals let
// through. Returns true when input waits. Throws EndingSignal when an ending signal arrived. A
// SIGTSTP stops the process here; SIGCONT and SIGWINCH are taken and change nothing.
bool waitForInput(int fd, int timeoutMs);

// What ended a wait of the console.
enum class WaitResult {
    input,    // input waits on the descriptor (or its end, or an error)
    timeout,
    suspend,  // SIGTSTP: hand the terminal back, then call stopProcess
    resume,   // SIGCONT: the process went on after a stop; take the terminal over again
    resize,   // SIGWINCH: the terminal changed its size
};

// Waits as waitForInput does, but reports the signals that concern the screen instead of acting
// on them. Throws EndingSignal when an ending signal arrived.
WaitResult waitForInputOrSignal(int fd, int timeoutMs);

// Stops the process as SIGTSTP does by default; returns once it goes on (SIGCONT).
void stopProcess();

// What a crash signal writes to `fd` before the process dies, ahead of the found modes: the
// escape sequences that put a curses screen's settings back. The bytes are copied; at most 512
// are kept.
void setCrashRestoreBytes(int fd, std::string_view bytes);
void clearCrashRestoreBytes();

// The terminal modes of `fd` as TerminalModes found them at start: put back when a crash signal
// ends the process, and while the process is stopped. Two terminals at most (standard input's and
// standard output's); forgetFoundModes drops them once they are back.
void keepFoundModes(int fd, const termios& modes);
void forgetFoundModes();

// Puts the signal mask and handlers back as they were found. Held signals that arrived after the
// last wait are dropped: the run is ending in order already.
void handBackSignals();

}  // namespace keldo
