// Code page 437, the character set of the screen's cells and of the key texts, and how each code
// is shown on each presenter: the one place that decides what becomes of a word's control bytes.
// A curses terminal shows every code as its glyph (cp437Glyph with Unicode, cp437NarrowGlyph
// without); plain text keeps the bytes but never one that a terminal downstream would act on
// (plainTextByte), and gives a terminal in a UTF-8 locale the glyphs of the codes beyond ASCII;
// the headless presenter keeps the cells as they are.
#pragma once

#include <cstdint>

namespace keldo {

// Whether the locale's character set is UTF-8: then glyphs are drawn and keys read as Unicode.
bool localeIsUtf8();

// The Unicode character that shows the glyph of `code`: 1-31 and 127 are their glyphs (☺ ... ⌂),
// never control characters; 0 shows as a blank.
char32_t cp437Glyph(std::uint8_t code);

// The code 128-255 whose glyph is `character`, or -1 when code page 437 has none there. ASCII
// characters are their own codes and are not looked up here.
int cp437CodeOf(char32_t character);

// The terminal's alternate character set (line drawing), for terminals without Unicode.
enum class LineGlyph : std::uint8_t {
    none,
    block,          // full block
    board,          // light shade
    checkerBoard,   // medium and dark shade
    scanLine1,      // upper half block
    scanLine9,      // lower half block
    horizontal,
    vertical,
    upperLeft,
    upperRight,
    lowerLeft,
    lowerRight,
    teeLeft,        // ├
    teeRight,       // ┤
    teeTop,         // ┬
    teeBottom,      // ┴
    cross,
};

// How `code` is shown without Unicode: ASCII 32-126 as itself, the blocks, shades and lines as
// line-drawing glyphs (the double lines as single ones), everything else as '?'.
struct NarrowGlyph {
    char ascii;      // used when `line` is none
    LineGlyph line;
};
NarrowGlyph cp437NarrowGlyph(std::uint8_t code);

// The byte that shows glyph `code` in plain text: the code itself, but '?' for the C0 control
// bytes and DEL, and, when the text goes to a terminal (which may act on them), for the C1
// control bytes 80h-9Fh as well.
char plainTextByte(std::uint8_t code, bool toTerminal);

}  // namespace keldo
