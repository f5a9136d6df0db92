#include "console/console_model.h"

#include <algorithm>
#include <string>

#include "base/run_error.h"

namespace keldo {

namespace {

constexpr std::uint8_t blank = ' ';

// The codes that act instead of showing a glyph.
enum ControlCode : std::uint8_t {
    bell = 7,
    tab = 9,
    lineFeed = 10,
    viewportHome = 11,
    formFeed = 12,
    carriageReturn = 13,
    cursorRight = 28,
    cursorLeft = 29,
    cursorUp = 30,
    cursorDown = 31,
};

bool isControlCode(std::uint8_t code) {
    switch (code) {
    case bell: case tab: case lineFeed: case viewportHome: case formFeed: case carriageReturn:
    case cursorRight: case cursorLeft: case cursorUp: case cursorDown:
        return true;
    default:
        return false;
    }
}

void require(bool condition) {
    if (!condition) fatalError(error::illegalFunctionCall);
}

}  // namespace

ConsoleModel::ConsoleModel() { cells_.fill(Cell{blank, colour_}); }

void ConsoleModel::setColours(int foreground, int background) {
    require(foreground >= 0 && foreground <= 31 && background >= 0 && background <= 15);
    // Foregrounds 16-31 are 0-15 blinking; a background reaches the cell as its low three bits.
    colour_ = static_cast<std::uint8_t>(((background & 7) << 4) | (foreground & 15) | (foreground >= 16 ? 0x80 : 0));
}

void ConsoleModel::clearScreen() {
    cells_.fill(Cell{blank, colour_});
    row_ = top_;
    column_ = 1;
}

void ConsoleModel::clearViewport() {
    blankRows(top_, bottom_);
    row_ = top_;
    column_ = 1;
}

void ConsoleModel::setViewport(int top, int bottom) {
    require(top >= 1 && top <= bottom && bottom <= screenRows);
    top_ = top;
    bottom_ = bottom;
    row_ = top;
    column_ = 1;
}

void ConsoleModel::moveCursor(int row) {
    // Row 25 stays reachable when it lies outside the viewport: the title screen's foot lives there.
    require((row >= top_ && row <= bottom_) || (row == screenRows && bottom_ < screenRows));
    row_ = row;
}

void ConsoleModel::moveCursor(int row, int column) {
    require(column >= 1 && column <= screenColumns);
    moveCursor(row);
    column_ = column;
}

void ConsoleModel::printText(std::string_view text) { printItem(text); }

void ConsoleModel::printLine(std::string_view text) {
    printItem(text);
    lineEnd();
}

void ConsoleModel::printInteger(std::int16_t value) {
    const int wide = value;
    std::string item = wide < 0 ? "-" : " ";
    item += std::to_string(wide < 0 ? -wide : wide);
    item += ' ';
    printItem(item);
}

const Cell& ConsoleModel::cell(int row, int column) const {
    return cells_[static_cast<std::size_t>((row - 1) * screenColumns + (column - 1))];
}

int ConsoleModel::takeBells() {
    int bells = bells_;
    bells_ = 0;
    return bells;
}

Cell& ConsoleModel::cellAt(int row, int column) {
    return cells_[static_cast<std::size_t>((row - 1) * screenColumns + (column - 1))];
}

void ConsoleModel::blankRows(int first, int last) {
    auto begin = cells_.begin() + (first - 1) * screenColumns;
    std::fill(begin, begin + (last - first + 1) * screenColumns, Cell{blank, colour_});
}

void ConsoleModel::printItem(std::string_view text) {
    // The fit rule: an item that no longer fits on the row starts on a fresh one, unless it would
    // not fit on any row anyway because it already starts in column 1.
    const auto room = static_cast<std::size_t>(rowFullColumn - column_);
    if (column_ != 1 && text.size() > room) lineEnd();
    for (char character : text) putCharacter(static_cast<std::uint8_t>(character));
}

void ConsoleModel::putCharacter(std::uint8_t code) {
    if (!isControlCode(code)) {
        putGlyph(code);
        return;
    }
    switch (code) {
    case bell:
        ++bells_;
        break;
    case tab:
        do {
            putGlyph(blank);
        } while ((column_ - 1) % 8 != 0);
        break;
    case lineFeed:
    case carriageReturn:
        lineEnd();
        break;
    case viewportHome:
        row_ = top_;
        column_ = 1;
        break;
    case formFeed:
        clearViewport();
        break;
    case cursorRight:
        if (column_ < screenColumns) {
            ++column_;
        } else if (row_ != bottom_) {
            ++row_;
            column_ = 1;
        }
        break;
    case cursorLeft:
        if (column_ > screenColumns) {
            column_ = screenColumns;
        } else if (column_ > 1) {
            --column_;
        } else if (row_ != top_) {
            --row_;
            column_ = screenColumns;
        }
        break;
    case cursorUp:
        if (row_ != top_) --row_;
        break;
    case cursorDown:
        if (row_ != bottom_) ++row_;
        break;
    default:
        break;
    }
}

void ConsoleModel::putGlyph(std::uint8_t code) {
    if (column_ == rowFullColumn) lineEnd();
    cellAt(row_, column_) = Cell{code, colour_};
    ++column_;
    printed_.push_back(static_cast<char>(code));
}

void ConsoleModel::lineEnd() {
    column_ = 1;
    if (row_ == screenRows && bottom_ < screenRows) row_ = bottom_;
    if (row_ == bottom_) {
        scroll();
    } else if (row_ < screenRows) {
        ++row_;
    }
    printed_.push_back(printedLineEnd);
}

void ConsoleModel::scroll() {
    auto top = cells_.begin() + (top_ - 1) * screenColumns;
    auto bottom = cells_.begin() + bottom_ * screenColumns;
    std::move(top + screenColumns, bottom, top);
    blankRows(bottom_, bottom_);
}

}  // namespace keldo
