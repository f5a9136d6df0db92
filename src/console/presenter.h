// The seam between the console and what shows it: the console draws into its cell model and asks
// a presenter to bring its output up to date, and to give it keys. The presenters: the terminal
// presenter (curses), the plain-text presenter (a standard output that is no terminal, or one
// curses cannot drive), the headless presenter (screen tests) and the page's (web/). The frame
// that owns the terminal chooses one: the terminal program among the first two in one place
// (presenter_choice.cpp), the page its own.
#pragma once

#include <string>
#include <string_view>

#include "console/console_model.h"

namespace keldo {

class Presenter {
public:
    virtual ~Presenter() = default;

    // `text` was printed, as ConsoleModel::printedText gives it for text of `encoding`. Only plain
    // text shows it.
    virtual void printed(std::string_view text, TextEncoding encoding) {
        static_cast<void>(text);
        static_cast<void>(encoding);
    }
    // Brings the output up to date with `model` and rings its bells.
    virtual void present(ConsoleModel& model) = 0;
    // Waits for the oldest key and gives its key text (see TextConsole::readKey), keeping the
    // output up to date with `model` while it waits.
    virtual std::string readKey(ConsoleModel& model) = 0;
    // The process is about to stop: the terminal goes back as it was found until resume().
    virtual void suspend() {}
    // After a stop: takes the terminal over again and shows `model` anew.
    virtual void resume(ConsoleModel& model) { static_cast<void>(model); }
    // The terminal changed its size: shows `model` anew.
    virtual void resize(ConsoleModel& model) { static_cast<void>(model); }
    // Puts the terminal back as it was found, for good; safe to call more than once. Afterwards
    // the presenter shows nothing, and a stop only stops.
    virtual void handBack() = 0;

protected:
    Presenter() = default;
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;
};

}  // namespace keldo
