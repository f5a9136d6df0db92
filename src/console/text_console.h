// The program's one screen and keyboard. Drawing goes to the cell model; the model reaches the
// user through a presenter (presenter.h), which the frame that owns the terminal chooses: curses
// on a terminal, plain text when standard output is not a terminal or is one that curses cannot
// drive, the page in a browser. The terminal is taken over at the first operation, not before,
// and handed back on every end.
//
// Output leaves only when the console is about to wait for a key and at the hand-back: one update
// for everything drawn in between (plain text also goes out once a few kilobytes have gathered).
// The console keeps the screen as it last showed it, and each update hands the presenter only the
// cells that changed since; after the presenter lost what it showed, the whole screen anew.
// On a terminal the frame has taken the signals over before the first operation
// (console/linux/terminal_session.h): the key wait is where the held signals arrive (an ending one
// throws EndingSignal; SIGTSTP hands the terminal back and stops, SIGCONT takes it over again,
// SIGWINCH redraws at the new size).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "console/console_model.h"
#include "console/presenter.h"
#include "console/shown_screen.h"
#include "console/wait_ends.h"

namespace keldo {

// What a frame does before each key of the run is taken: keep what the keys taken so far have
// sent, when no key is typed already, and wait for what the run must hold before it takes a key.
// Keys typed ahead are taken first, and what they sent is kept together once the run is about to
// block. (A plain interface: the page's waits cannot pass through the C++ library's function
// wrappers.)
class KeyWaitHook {
public:
    virtual void beforeKey() = 0;

protected:
    ~KeyWaitHook() = default;
};

class TextConsole {
public:
    // What shows the console: made at the console's first operation, so that a run that ends
    // before it has shown nothing takes nothing over.
    using PresenterChoice = std::function<std::unique_ptr<Presenter>()>;

    // The program's console, shown through the presenter `choose` makes (the frame's choice: on a
    // terminal, console/linux/presenter_choice.h).
    explicit TextConsole(PresenterChoice choose);
    // A console shown through `presenter` (screen tests: a HeadlessPresenter), which outlives it.
    explicit TextConsole(Presenter& presenter);
    TextConsole(const TextConsole&) = delete;
    TextConsole& operator=(const TextConsole&) = delete;
    ~TextConsole();  // hands the terminal back

    // The model's operations, with its contracts (console_model.h).
    void setColours(int foreground, int background);
    void clearScreen();
    void clearViewport();
    void setViewport(int top, int bottom);
    void moveCursor(int row);
    void moveCursor(int row, int column);
    void printText(std::string_view text);
    void printLine(std::string_view text);
    void printInteger(std::int32_t value);
    // How printed text is read from now on (see ConsoleModel::setTextEncoding); code page 437 at
    // start. Plain text follows it: UTF-8 text goes out as UTF-8, code page 437 text as its bytes.
    void setTextEncoding(TextEncoding encoding);
    TextEncoding textEncoding() const { return model_.textEncoding(); }
    // The longest start of `text` that takes at most `cells` cells as printed text is read now:
    // `cells` bytes of code page 437, or whole UTF-8 characters with their marks.
    std::string_view leadingCells(std::string_view text, std::size_t cells) const;

    // Waits for the oldest key and returns its key text: one character, or a zero byte and a scan
    // code. Brings the screen up to date before it waits (a key already typed is returned at once,
    // and the screen goes out at the next real wait or the hand-back). Throws InputExhausted at
    // the end of a redirected standard input and EndingSignal when an ending signal arrives.
    std::string readKey();

    // What the frame does before each key is taken (see KeyWaitHook), set by the frame before the
    // main sequence; `hook` outlives the console's key waits.
    void setKeyWaitHook(KeyWaitHook& hook) { keyWaitHook_ = &hook; }

    // Brings the output up to date now, as a key wait would: for a frame that shows something
    // before it pauses (the exit prompt on the page).
    void update();

    // Brings the output up to date and restores the terminal as it was found; safe to call more
    // than once. Later drawing only updates the model.
    void handBack();

    const ConsoleModel& model() const { return model_; }

private:
    // Takes the terminal over at the first call, making the presenter; gives the presenter.
    Presenter& takeOver();
    void afterPrint();
    // Hands `presenter` what changed since the screen was last shown, the bells and where the
    // viewport ends.
    void showChanges(Presenter& presenter);

    ConsoleModel model_;
    ShownScreen shown_;
    PresenterChoice choose_ = nullptr;
    std::unique_ptr<Presenter> owned_;
    Presenter* presenter_ = nullptr;
    bool handedBack_ = false;
    KeyWaitHook* keyWaitHook_ = nullptr;
};

}  // namespace keldo
