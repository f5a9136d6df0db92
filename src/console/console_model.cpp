#include "console/console_model.h"

#include <algorithm>
#include <string>

#include "base/run_error.h"
#include "console/cp437.h"
#include "console/utf8_text.h"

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

void ConsoleModel::printInteger(std::int32_t value) {
    const std::int64_t wide = value;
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
    // not fit on any row anyway because it already starts in column 1. Its length is the cells it
    // takes.
    const bool utf8 = encoding_ == TextEncoding::utf8;
    const std::size_t length = utf8 ? cellCount(text) : text.size();
    const auto room = static_cast<std::size_t>(rowFullColumn - column_);
    if (column_ != 1 && length > room) lineEnd();
    lastCharacterCell_ = -1;
    if (!utf8) {
        for (char character : text) putCharacter(static_cast<std::uint8_t>(character));
        return;
    }
    while (!text.empty()) {
        if (static_cast<unsigned char>(text[0]) < 0x80) {
            putCharacter(static_cast<std::uint8_t>(text[0]));
            text.remove_prefix(1);
            continue;
        }
        const Utf8Step step = nextUtf8Step(text);
        text.remove_prefix(step.length);
        if (step.kind == Utf8Step::Kind::byte) {
            putCharacter(step.byte);
        } else if (step.width == 0) {
            joinMark(step.character);
        } else {
            putCharacter(step.character, step.width);
        }
    }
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
    store(Cell{code, colour_});
    ++column_;
    if (encoding_ == TextEncoding::utf8) {
        appendUtf8(printed_, cp437Glyph(code));
    } else {
        printed_.push_back(static_cast<char>(code));
    }
}

void ConsoleModel::putCharacter(char32_t character, int width) {
    // A wide character never straddles two rows: from column 80 it goes to the next one.
    if (column_ == rowFullColumn || (width == 2 && column_ == screenColumns)) lineEnd();
    Cell cell{' ', colour_};
    cell.character = character;
    cell.width = static_cast<std::uint8_t>(width);
    store(cell);
    ++column_;
    if (width == 2) {
        Cell rightHalf{' ', colour_};
        rightHalf.width = 0;
        const int left = lastCharacterCell_;
        store(rightHalf);
        lastCharacterCell_ = left;
        ++column_;
    }
    appendUtf8(printed_, character);
}

void ConsoleModel::joinMark(char32_t mark) {
    // A mark with nothing of its item before it to join is not shown.
    if (lastCharacterCell_ < 0) return;
    Cell& base = cells_[static_cast<std::size_t>(lastCharacterCell_)];
    for (char32_t& slot : base.marks) {
        if (slot != 0) continue;
        slot = mark;
        appendUtf8(printed_, mark);
        return;
    }
}

void ConsoleModel::store(const Cell& cell) {
    const int at = (row_ - 1) * screenColumns + (column_ - 1);
    Cell& target = cells_[static_cast<std::size_t>(at)];
    // What is left of a wide character this cell overwrites half of becomes a blank in its colours.
    if (target.width == 0 && column_ > 1) {
        Cell& left = cells_[static_cast<std::size_t>(at - 1)];
        left = Cell{' ', left.colour};
    } else if (target.width == 2 && column_ < screenColumns) {
        Cell& right = cells_[static_cast<std::size_t>(at + 1)];
        right = Cell{' ', right.colour};
    }
    target = cell;
    lastCharacterCell_ = at;
}

void ConsoleModel::lineEnd() {
    column_ = 1;
    lastCharacterCell_ = -1;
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
