/*
 * Records the terminal modes found at construction, derives the run's modes from that record and
 * writes it back on restore. The captured flags decide which terminals are touched.
 */
#include "console/linux/terminal_modes.h"

#include <sys/stat.h>
#include <unistd.h>

#include "console/linux/host_signals.h"

namespace keldo {

namespace {

// A failed fstat counts as different, so output is then captured separately.
bool sameTerminal(int first, int second) {
    struct stat a {}, b {};
    return ::fstat(first, &a) == 0 && ::fstat(second, &b) == 0 && a.st_rdev == b.st_rdev;
}

}  // namespace

TerminalModes::TerminalModes() {
    inputIsTerminal_ = ::isatty(STDIN_FILENO) == 1;
    if (inputIsTerminal_ && ::tcgetattr(STDIN_FILENO, &input_.modes) == 0) {
        input_.fd = STDIN_FILENO;
        input_.captured = true;
        keepFoundModes(input_.fd, input_.modes);
    }
    outputIsTerminal_ = ::isatty(STDOUT_FILENO) == 1;
    if (outputIsTerminal_ && !(input_.captured && sameTerminal(STDIN_FILENO, STDOUT_FILENO)) &&
        ::tcgetattr(STDOUT_FILENO, &output_.modes) == 0) {
        output_.fd = STDOUT_FILENO;
        output_.captured = true;
        keepFoundModes(output_.fd, output_.modes);
    }
    setRawKeys(false);
}

void TerminalModes::setRawKeys(bool raw) {
    if (!input_.captured) return;
    // Starting from the found modes, not the current ones, lets setRawKeys(false) undo
    // setRawKeys(true), with ISIG off either way.
    termios modes = input_.modes;
    modes.c_lflag &= ~static_cast<tcflag_t>(ISIG);
    if (raw) {
        modes.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
        modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
        // A read waits for one byte, without a timeout.
        modes.c_cc[VMIN] = 1;
        modes.c_cc[VTIME] = 0;
    }
    ::tcsetattr(input_.fd, TCSANOW, &modes);
}

void TerminalModes::restore() {
    if (!input_.captured && !output_.captured) return;
    forgetFoundModes();
    // Clearing captured turns later restore and setRawKeys calls into no-ops.
    for (Found* terminal : {&output_, &input_}) {
        if (terminal->captured) ::tcsetattr(terminal->fd, TCSANOW, &terminal->modes);
        terminal->captured = false;
    }
}

}  // namespace keldo
