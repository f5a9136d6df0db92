// Code page 437, the character set of the screen's cells and of the key texts, and how its glyphs
// are shown on terminals that have Unicode and on those that have only ASCII and line drawing.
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

}  // namespace keldo
