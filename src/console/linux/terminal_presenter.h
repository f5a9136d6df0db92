// The console drawn on a real terminal through curses: the alternate screen, no cursor, the code
// page 437 glyphs and the CGA colours, the cells each update hands it drawn (curses sends what
// differs from the terminal's screen), a notice in place of the screen while the terminal is
// smaller than it, and everything the take-over turned on turned off again at the hand-back. Its
// curses calls go through the table of curses_calls.h, so that the library may be linked into the
// program or opened at the first take-over; those units alone include curses.
#pragma once

#include <memory>
#include <string>

#include "console/linux/keyboard.h"
#include "console/presenter.h"

namespace keldo {

class TerminalPresenter final : public Presenter {
public:
    // Takes over the terminal on standard output; the keys come from standard input.
    // `keysFromTerminal`: standard input is a terminal, so it goes into raw mode; otherwise (keys
    // from a file) only echo and line editing go, and the terminal's signal keys (Ctrl-C) still
    // end the run. Empty when the terminal cannot be set up (TERM unset or unknown, or one without
    // cursor addressing) or curses cannot be had: the console then shows plain text.
    static std::unique_ptr<TerminalPresenter> takeOver(bool keysFromTerminal);
    ~TerminalPresenter() override;  // hands back

    // Draws the cells of `update` (or the size notice) and rings its bells, then sends the
    // output; an update anew has the terminal cleared and drawn whole.
    void show(const ScreenUpdate& update) override;
    // While the size notice stands, every key but Esc is dropped with a bell.
    KeyWait readKey(bool shown) override;
    // Puts the terminal back as it was found; resume() takes it over again.
    void suspend() override;
    // After a stop: takes the terminal over again, for the screen anew.
    void resume() override;
    // Takes the terminal's new size, for the screen anew or the size notice.
    void resize() override;
    void handBack() override;

    struct State;

private:
    TerminalPresenter(std::unique_ptr<State> state, bool keysFromTerminal);

    std::unique_ptr<State> state_;
    Keyboard keyboard_;
    bool handedBack_ = false;
};

}  // namespace keldo
