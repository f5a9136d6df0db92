/*
 * Picks how the console is shown, trying curses before plain text.
 */
#include "console/linux/presenter_choice.h"

#include "console/linux/plain_text_presenter.h"
#include "console/linux/terminal_presenter.h"

namespace keldo {

std::unique_ptr<Presenter> choosePresenter(TerminalModes& terminal) {
    std::unique_ptr<Presenter> presenter;
    if (terminal.outputIsTerminal()) presenter = TerminalPresenter::takeOver(terminal.inputIsTerminal());
    // Null here means either output is no terminal or takeOver failed.
    if (!presenter) presenter = std::make_unique<PlainTextPresenter>(terminal);
    return presenter;
}

}  // namespace keldo
