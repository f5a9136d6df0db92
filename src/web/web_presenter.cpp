#include "web/web_presenter.h"

#include <algorithm>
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

void WebPresenter::present(ConsoleModel& model) {
    const ScreenCells& cells = model.cells();
    std::array<page::DrawnCell, screenColumns> row;
    bool changed = false;
    for (int r = 0; r < screenRows; ++r) {
        const auto first = cells.begin() + r * screenColumns;
        const auto shown = shown_.begin() + r * screenColumns;
        if (drawn_ && std::equal(first, first + screenColumns, shown)) continue;
        for (int column = 0; column < screenColumns; ++column) row[static_cast<std::size_t>(column)] = drawnCell(first[column]);
        page::drawRow(r + 1, row.data());
        std::copy(first, first + screenColumns, shown);
        changed = true;
    }
    drawn_ = true;
    if (changed) page::screenDrawn();
    for (int bells = model.takeBells(); bells > 0; --bells) page::ringBell();
}

std::string WebPresenter::readKey(ConsoleModel& model) {
    for (;;) {
        if (keyTyped()) return std::exchange(typed_, {});
        present(model);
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
