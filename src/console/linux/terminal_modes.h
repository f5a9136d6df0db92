// The modes of the terminals on standard input and standard output: the one object that knows
// them as they were found. Captured once at start, put back once at the end, and kept by the
// signal handling as well, so that a crash and a stop put them back too.
//
// While a curses screen is up, curses changes the output terminal's modes itself and puts back
// at its hand-back what it found at its take-over; what goes back at the end is what this object
// found before anything changed.
#pragma once

#include <termios.h>

namespace keldo {

class TerminalModes {
public:
    // Captures the modes of standard input and standard output where they are terminals (one
    // terminal on both is captured once) and turns the input terminal's signal keys (Ctrl-C,
    // Ctrl-\, Ctrl-Z) off, so that Ctrl-C reaches the program as the character 3.
    TerminalModes();
    TerminalModes(const TerminalModes&) = delete;
    TerminalModes& operator=(const TerminalModes&) = delete;
    ~TerminalModes() { restore(); }

    // Whether standard input (standard output) was a terminal at start.
    bool inputIsTerminal() const { return inputIsTerminal_; }
    bool outputIsTerminal() const { return outputIsTerminal_; }

    // Raw keys on the input terminal (no echo, no line editing, no signal keys, bytes as typed)
    // for a key wait that no curses screen sets up; off: the run's mode again.
    void setRawKeys(bool raw);

    // Puts the modes found back and hands them no more to the signal handling; later calls do
    // nothing.
    void restore();

private:
    struct Found {
        int fd = -1;
        termios modes{};
        bool captured = false;
    };
    Found input_;
    Found output_;  // captured only when it is not the input's terminal
    bool inputIsTerminal_ = false;
    bool outputIsTerminal_ = false;
};

}  // namespace keldo
