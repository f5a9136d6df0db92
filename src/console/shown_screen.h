// The screen as the console last showed it, and what changed since: the one copy of what is on
// show, whatever the presenter, so that each presenter draws only what it is handed.
#pragma once

#include <vector>

#include "console/console_model.h"
#include "console/presenter.h"

namespace keldo {

class ShownScreen {
public:
    ShownScreen();

    // What `now` changed since the last update, with `bells`, `now` counting as shown from then
    // on: the whole screen anew at the first update and at the first after forget(). The update
    // holds on to `now` and to this object, until the next call.
    ScreenUpdate update(const ScreenCells& now, int bells);
    // What was shown is lost: the next update is the whole screen anew.
    void forget() { valid_ = false; }

private:
    // Adds the run of changed cells [first, end) of row `row` (0-based), joined to the run before
    // it when they meet.
    void addRun(const ScreenCells& now, int row, int first, int end);

    ScreenCells shown_;
    bool valid_ = false;
    std::vector<ChangedCells> changes_;
};

}  // namespace keldo
