#include "web/web_presenter.h"

#include <array>
#include <string>
#include <utility>

#include "console/cp437.h"
#include "console/wait_ends.h"
#include "web/key_events.h"
#include "web/page.h"

namespace keldo {

namespace {

page::DrawnCell drawnCell(const Cell& cell) {
    page::DrawnCell drawn{{0, 0, 0}, cell.colour, cell.width, 0};
    if (cell.width == 0) return drawn;
    // A code page 437 glyph, or a character of UTF-8 text; either may carry the marks that a
    // UTF-8 item joined to it.
    drawn.text[0] = cell.character == 0 ? cp437Glyph(cell.code) : cell.character;
    for (std::size_t k = 0; k < marksPerCell; ++k) drawn.text[k + 1] = cell.marks[k];
    const bool inCodePage = cell.character < 0x80 || cp437CodeOf(cell.character) >= 0;
    drawn.beyondCodePage = !inCodePage || cell.marks[0] != 0 || cell.width != 1 ? 1 : 0;
    return drawn;
}

}  // namespace

// The page sends UTF-8: a character beyond ASCII is read as its code page 437 code.
WebPresenter::WebPresenter() : decoder_(true) {}

void WebPresenter::show(const ScreenUpdate& update) {
    std::array<page::DrawnCell, screenColumns> row;
    // The page's script takes a row whole: a row with several runs changed goes once.
    int drawn = 0;
    for (const ChangedCells& run : update.changes) {
        if (run.row == drawn) continue;
        drawn = run.row;
        const Cell* first = update.screen.data() + (run.row - 1) * screenColumns;
        for (int column = 0; column < screenColumns; ++column) row[static_cast<std::size_t>(column)] = drawnCell(first[column]);
        page::drawRow(run.row, row.data());
    }
    if (drawn != 0) page::screenDrawn();
    for (int bells = update.bells; bells > 0; --bells) page::ringBell();
}

KeyWait WebPresenter::readKey(bool shown) {
    for (;;) {
        if (keyTyped()) return {KeyWait::End::key, std::exchange(typed_, {})};
        if (!shown) return {KeyWait::End::show, {}};
        page::setState(waitState_);
        feedNextEvent();
    }
}

bool WebPresenter::keyTyped() {
    for (;;) {
        if (typed_.empty()) typed_ = decoder_.takeKey();
        if (!typed_.empty()) return true;
        if (!page::keyWaiting()) return false;
        feedNextEvent();
    }
}

void WebPresenter::feedNextEvent() {
    page::Key key;
    if (!page::nextKey(key)) throw InputExhausted{};
    decoder_.feed(terminalBytes({key.key, key.code, key.ctrl, key.alt, key.shift}));
    // A key event is whole: a lone Esc is the Esc key, with nothing more to wait for.
    if (decoder_.waitingForMore()) decoder_.silence();
}

void WebPresenter::discardKeys() {
    page::discardKeys();
    typed_.clear();
    while (!decoder_.takeKey().empty()) {
    }
}

}  // namespace keldo
