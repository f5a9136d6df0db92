// The terminal a run takes over and hands back: its modes as found, its signals, and the console
// shown on it, put back in one order on every end.
#pragma once

#include "console/linux/terminal_modes.h"
#include "console/text_console.h"

namespace keldo {

class TerminalSession {
public:
    // Captures the terminal's modes as found and takes the signals over (host_signals.h), before
    // the console's first operation.
    TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;
    ~TerminalSession() { handBack(); }

    TerminalModes& modes() { return modes_; }

    // The presenter choice for a console on this terminal (presenter_choice.h).
    TextConsole::PresenterChoice presenterChoice();

    // Hands the terminal back as it was found, in this order: `console`'s screen (curses puts its
    // own settings back), then the signals' mask and handlers (held signals that arrived since the
    // last wait are dropped: the run is ending already), then the modes found at start. What is
    // written afterwards (the line after Esc) reaches the terminal as the user had it. Safe to
    // call more than once.
    void handBack(TextConsole& console);
    void handBack();

private:
    TerminalModes modes_;
};

}  // namespace keldo
