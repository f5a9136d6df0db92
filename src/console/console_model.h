// The 80 x 25 colour text screen as cells, with the cursor, the current colours and the scrolling
// viewport. Plain C++ with no I/O: the presenters draw what it holds.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/text_encoding.h"

namespace keldo {

constexpr int screenRows = 25;
constexpr int screenColumns = 80;
// The cursor column after a character went into column 80: the row is full.
constexpr int rowFullColumn = 81;

namespace colour {
// The sixteen colours of the screen by their numbers, as setColours takes them; a foreground
// plus `blinking` (16-31) blinks. Backgrounds are 0-7 (8-15 show as 0-7).
enum Colour : int {
    black, blue, green, cyan, red, magenta, brown, lightGrey,
    darkGrey, lightBlue, lightGreen, lightCyan, lightRed, lightMagenta, yellow, brightWhite,
};
constexpr int blinking = 16;
}  // namespace colour

// The most combining marks one cell keeps; further ones are not shown (the words keep them).
constexpr std::size_t marksPerCell = 2;

struct Cell {
    std::uint8_t code = ' ';      // code page 437: shown as its glyph when `character` is 0
    std::uint8_t colour = 0x07;   // bits 0-3 foreground, 4-6 background, 7 blink: lightGrey on black
    // 1; 2 for a wide character, whose right half is the next cell; 0 for that right half, which
    // shows nothing of its own.
    std::uint8_t width = 1;
    // A character of UTF-8 text, shown as itself with its combining marks (0: none); 0 for a
    // cell that shows `code`.
    char32_t character = 0;
    std::array<char32_t, marksPerCell> marks{};
    bool operator==(const Cell&) const = default;
};

using ScreenCells = std::array<Cell, screenRows * screenColumns>;

class ConsoleModel {
public:
    // Blank screen in lightGrey on black, colours lightGrey on black, viewport rows 1 to 24,
    // cursor (1, 1).
    ConsoleModel();

    // Every operation raises error::illegalFunctionCall for a request outside its range.
    void setColours(int foreground, int background);  // 0-31, 0-15: see colour::Colour
    void clearScreen();
    void clearViewport();
    void setViewport(int top, int bottom);
    void moveCursor(int row);               // column kept, 81 included
    void moveCursor(int row, int column);   // column 1-80
    void printText(std::string_view text);
    void printLine(std::string_view text);
    // A word count of any list fits: the format is the same for every width.
    void printInteger(std::int32_t value);
    // How printed text is read: code page 437 (at start), one byte a cell; or UTF-8, where the
    // fit rule and the wrap count cells, a character of two or more bytes is shown as itself (a
    // wide one in two cells, a combining mark joined to the character before it), and ASCII
    // bytes and bytes that begin no valid character are read as code page 437 reads them.
    void setTextEncoding(TextEncoding encoding) { encoding_ = encoding; }
    TextEncoding textEncoding() const { return encoding_; }

    const Cell& cell(int row, int column) const;  // 1-based
    const ScreenCells& cells() const { return cells_; }
    int cursorRow() const { return row_; }
    int cursorColumn() const { return column_; }
    int viewportTop() const { return top_; }
    int viewportBottom() const { return bottom_; }
    // The colour byte that characters written now get.
    std::uint8_t colour() const { return colour_; }

    // What was printed since clearPrintedText, in order, and printedLineEnd for every line end
    // (the code 10 acts and is never a glyph). The screen as plain text is made from it. Code page
    // 437 text gives each glyph's code; UTF-8 text gives UTF-8 throughout, each code page 437
    // glyph as its character, so that none of it is a control character.
    static constexpr char printedLineEnd = '\n';
    const std::string& printedText() const { return printed_; }
    void clearPrintedText() { printed_.clear(); }
    // The number of bells (code 7) printed since the last call.
    int takeBells();

private:
    Cell& cellAt(int row, int column);
    void blankRows(int first, int last);
    void printItem(std::string_view text);
    void putCharacter(std::uint8_t code);
    void putGlyph(std::uint8_t code);
    void putCharacter(char32_t character, int width);
    void joinMark(char32_t mark);
    // Stores `cell` at the cursor, first blanking what is left of a wide character it overlaps.
    void store(const Cell& cell);
    void lineEnd();
    void scroll();

    ScreenCells cells_{};
    int row_ = 1;
    int column_ = 1;
    int top_ = 1;
    int bottom_ = 24;
    std::uint8_t colour_ = 0x07;
    int bells_ = 0;
    TextEncoding encoding_ = TextEncoding::cp437;
    // The cell that the item being printed last put a character in, for a combining mark to join;
    // -1 when there is none.
    int lastCharacterCell_ = -1;
    std::string printed_;
};

}  // namespace keldo
