#include "console/console_model.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <type_traits>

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

constexpr bool isControlCode(std::uint8_t code) {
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

// The codes of code page 437 text that show a glyph.
constexpr auto glyphCodes = [] {
    std::array<bool, 256> glyph{};
    for (int code = 0; code < 256; ++code) glyph[static_cast<std::size_t>(code)] = !isControlCode(static_cast<std::uint8_t>(code));
    return glyph;
}();

// Cells are copied as the sixteen bytes they are, which the compiler does in one move; a library
// call would copy a whole screen a byte a step on some processors.
static_assert(sizeof(Cell) == 16 && std::is_trivially_copyable_v<Cell>);

void fillCells(Cell* first, std::size_t count, const Cell& cell) {
#pragma GCC unroll 8
    for (std::size_t i = 0; i < count; ++i) std::memcpy(static_cast<void*>(first + i), &cell, sizeof(Cell));
}

}  // namespace

ConsoleModel::ConsoleModel() { fillCells(cells_.data(), cells_.size(), Cell{blank, colour_}); }

void ConsoleModel::setColours(int foreground, int background) {
    require(foreground >= 0 && foreground <= 31 && background >= 0 && background <= 15);
    // Foregrounds 16-31 are 0-15 blinking; a background reaches the cell as its low three bits.
    colour_ = static_cast<std::uint8_t>(((background & 7) << 4) | (foreground & 15) | (foreground >= 16 ? 0x80 : 0));
}

void ConsoleModel::clearScreen() {
    fillCells(cells_.data(), cells_.size(), Cell{blank, colour_});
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
    fillCells(cells_.data() + (first - 1) * screenColumns, static_cast<std::size_t>((last - first + 1) * screenColumns),
              Cell{blank, colour_});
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
        printCodes(text);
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

void ConsoleModel::printCodes(std::string_view codes) {
    while (!codes.empty()) {
        const auto code = static_cast<std::uint8_t>(codes[0]);
        if (!glyphCodes[code]) {
            putCharacter(code);
            codes.remove_prefix(1);
            continue;
        }
        if (column_ == rowFullColumn) lineEnd();
        const auto room = static_cast<std::size_t>(rowFullColumn - column_);
        std::size_t glyphs = 1;
        while (glyphs < room && glyphs < codes.size() && glyphCodes[static_cast<std::uint8_t>(codes[glyphs])]) ++glyphs;
        putGlyphs(codes.substr(0, glyphs));
        codes.remove_prefix(glyphs);
    }
}

void ConsoleModel::putGlyphs(std::string_view codes) {
    const int first = (row_ - 1) * screenColumns + (column_ - 1);
    const int count = static_cast<int>(codes.size());
    Cell cell{blank, colour_};
    for (int i = 0; i < count; ++i) {
        if (cells_[static_cast<std::size_t>(first + i)].width != 1) blankOtherHalf(first + i, column_ + i);
        cell.code = static_cast<std::uint8_t>(codes[static_cast<std::size_t>(i)]);
        std::memcpy(static_cast<void*>(cells_.data() + first + i), &cell, sizeof(Cell));
    }
    column_ += count;
    lastCharacterCell_ = first + count - 1;
    printed_.append(codes);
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
    blankOtherHalf(at, column_);
    cells_[static_cast<std::size_t>(at)] = cell;
    lastCharacterCell_ = at;
}

void ConsoleModel::blankOtherHalf(int at, int column) {
    // What is left of a wide character this cell overwrites half of becomes a blank in its colours.
    const Cell& target = cells_[static_cast<std::size_t>(at)];
    if (target.width == 0 && column > 1) {
        Cell& left = cells_[static_cast<std::size_t>(at - 1)];
        left = Cell{' ', left.colour};
    } else if (target.width == 2 && column < screenColumns) {
        Cell& right = cells_[static_cast<std::size_t>(at + 1)];
        right = Cell{' ', right.colour};
    }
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
    // A row at a time: a copy of the whole viewport at once goes a byte a step on some processors.
    for (int row = top_; row < bottom_; ++row) {
        Cell* const to = cells_.data() + (row - 1) * screenColumns;
        std::memcpy(static_cast<void*>(to), to + screenColumns, screenColumns * sizeof(Cell));
    }
    blankRows(bottom_, bottom_);
}

}  // namespace keldo
