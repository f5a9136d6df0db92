// The seam between the console and what shows it. The console draws into its cell model, keeps
// the screen as it last showed it, and hands a presenter only what changed since (ScreenUpdate),
// or the whole screen anew; the presenter draws what it is given and keeps no copy of its own.
// A presenter gives the keys too: its wait for one ends whenever the screen must be shown first,
// and the console asks again once it is. The presenters: the terminal presenter (curses), the
// plain-text presenter (a standard output that is no terminal, or one curses cannot drive), the
// headless presenter (screen tests) and the page's (web/). The frame that owns the terminal
// chooses one: the terminal program among the first two in one place (presenter_choice.cpp), the
// page its own.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "console/console_model.h"

namespace keldo {

// Cells side by side in one row that changed since the screen was last shown. The two halves of
// a wide character are always in the same run.
struct ChangedCells {
    int row;     // 1-25
    int column;  // 1-80: the first cell's
    std::span<const Cell> cells;  // as the screen has them now
};

// What a presenter is to show.
struct ScreenUpdate {
    // The whole screen as it is now.
    const ScreenCells& screen;
    // The runs of cells that changed, in the order of the rows and of the columns in each: every
    // row whole when `anew`, and none when nothing changed.
    std::span<const ChangedCells> changes;
    // Whatever the presenter showed before is to be forgotten and the screen drawn afresh: the
    // first update, and every one after a presenter's wait ended with KeyWait::End::showAnew.
    bool anew;
    // The bells (code 7) printed since the last update: a presenter that rings rings each one.
    int bells;
    // The viewport's last row: text scrolls above it, and the rows below stand still (the title
    // screen's key help under the pages).
    int viewportBottom = screenRows;
};

// What a presenter's wait for a key came to.
struct KeyWait {
    enum class End {
        key,       // `key` holds the key text of the oldest key
        show,      // no key is typed yet: the screen is to be brought up to date before the wait
        showAnew,  // what the presenter showed is lost (a new size, a stop): the screen anew
    };
    End end = End::key;
    std::string key;
};

class Presenter {
public:
    virtual ~Presenter() = default;

    // `text` was printed, as ConsoleModel::printedText gives it for text of `encoding`. Only plain
    // text shows it.
    virtual void printed(std::string_view text, TextEncoding encoding) {
        static_cast<void>(text);
        static_cast<void>(encoding);
    }
    // Brings the output up to date with `update` and rings each of its bells.
    virtual void show(const ScreenUpdate& update) = 0;
    // Whether it draws the screen's cells: a presenter that shows the printed text alone is handed
    // no changes, and the console keeps no copy of the screen for it.
    virtual bool drawsCells() const { return true; }
    // The oldest key typed, at once when one is typed already (see TextConsole::readKey). With
    // none typed yet, ends with End::show unless `shown` says the screen is up to date, and then
    // waits for one; ends with End::showAnew when what it showed is lost meanwhile.
    virtual KeyWait readKey(bool shown) = 0;
    // The process is about to stop: the terminal goes back as it was found until resume().
    virtual void suspend() {}
    // After a stop: takes the terminal over again (its key wait then asks for the screen anew).
    virtual void resume() {}
    // The terminal changed its size (its key wait then asks for the screen anew).
    virtual void resize() {}
    // Puts the terminal back as it was found, for good; safe to call more than once. Afterwards
    // the presenter shows nothing, and a stop only stops.
    virtual void handBack() = 0;

protected:
    Presenter() = default;
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;
};

}  // namespace keldo
