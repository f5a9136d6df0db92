/*
 * Ties the signal handling and terminal modes to one object's lifetime.
 */
#include "console/linux/terminal_session.h"

#include "console/linux/host_signals.h"
#include "console/linux/presenter_choice.h"

namespace keldo {

// The member modes_ has already captured the modes here.
TerminalSession::TerminalSession() { takeOverSignals(); }

TextConsole::PresenterChoice TerminalSession::presenterChoice() {
    // The lambda keeps this, so the session must outlive it.
    return [this] { return choosePresenter(modes_); };
}

void TerminalSession::handBack(TextConsole& console) {
    console.handBack();
    handBack();
}

void TerminalSession::handBack() {
    handBackSignals();
    modes_.restore();
}

}  // namespace keldo
