// The 80 x 25 colour text screen as cells, with the cursor, the current colours and the scrolling
// viewport. Plain C++ with no I/O: the presenters draw what it holds.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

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

struct Cell {
    std::uint8_t code = ' ';      // code page 437
    std::uint8_t colour = 0x07;   // bits 0-3 foreground, 4-6 background, 7 blink: lightGrey on black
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
    void printInteger(std::int16_t value);

    const Cell& cell(int row, int column) const;  // 1-based
    const ScreenCells& cells() const { return cells_; }
    int cursorRow() const { return row_; }
    int cursorColumn() const { return column_; }
    int viewportTop() const { return top_; }
    int viewportBottom() const { return bottom_; }
    // The colour byte that characters written now get.
    std::uint8_t colour() const { return colour_; }

    // What was printed since clearPrintedText, in order: each glyph's code, and printedLineEnd for
    // every line end (the code 10 acts and is never a glyph). The screen as plain text is made
    // from it.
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
    void lineEnd();
    void scroll();

    ScreenCells cells_{};
    int row_ = 1;
    int column_ = 1;
    int top_ = 1;
    int bottom_ = 24;
    std::uint8_t colour_ = 0x07;
    int bells_ = 0;
    std::string printed_;
};

}  // namespace keldo
