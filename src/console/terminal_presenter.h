// The cell model drawn on a real terminal through curses: the alternate screen, no cursor, the
// code page 437 glyphs and the CGA colours, only the changed cells sent, and everything the
// take-over turned on turned off again at the hand-back. The one unit that includes curses.
#pragma once

#include <memory>

#include "console/console_model.h"

namespace keldo {

class TerminalPresenter {
public:
    // Takes over the terminal on `outputFd`. `keysFromTerminal`: the keys are read from it too,
    // so it goes into raw mode; otherwise (keys from a file) only echo and line editing go, and
    // its signal keys (Ctrl-C) still end the run. Empty when the terminal cannot be set up (TERM
    // unset or unknown, or one without cursor addressing): the console then stays plain text.
    static std::unique_ptr<TerminalPresenter> takeOver(int outputFd, bool keysFromTerminal);
    TerminalPresenter(const TerminalPresenter&) = delete;
    TerminalPresenter& operator=(const TerminalPresenter&) = delete;
    ~TerminalPresenter();  // hands back

    // Brings the terminal up to date with `model` and rings its bells, then sends the output.
    void present(ConsoleModel& model);
    // Puts the terminal back as it was found (idempotent); resume() takes it over again.
    void handBack();
    // After a stop or a hand-back: takes the terminal over again and draws everything anew.
    void resume(ConsoleModel& model);
    // The terminal has a new size: draws everything anew, or the size notice.
    void resize(ConsoleModel& model);

    struct State;

private:
    explicit TerminalPresenter(std::unique_ptr<State> state);
    void drawAll(ConsoleModel& model);

    std::unique_ptr<State> state_;
};

}  // namespace keldo
