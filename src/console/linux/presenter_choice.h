// What shows the console on a terminal: the choice that the frames of the terminal program hand
// to their console (TextConsole::PresenterChoice). Not part of the page, which has no curses.
#pragma once

#include <memory>

#include "console/presenter.h"
#include "console/linux/terminal_modes.h"

namespace keldo {

// Curses when standard output is a terminal that curses can drive, its keys raw when standard
// input is a terminal too; plain text otherwise.
std::unique_ptr<Presenter> choosePresenter(TerminalModes& terminal);

}  // namespace keldo
