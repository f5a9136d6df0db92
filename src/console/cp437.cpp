/*
 * Translates code page 437 bytes through constant tables: forward to Unicode or to a terminal's
 * line-drawing set, and back from Unicode by searching the table the forward lookup reads. Codes
 * 32-126 bypass the tables because they equal ASCII. The conversions keep no state and can be
 * called in any order; the encoding test instead depends on the process's current locale.
 */
#include "console/cp437.h"

#include <langinfo.h>

#include <array>
#include <cstring>

namespace keldo {

bool localeIsUtf8() {
    // Reports the "C" locale's codeset until the program has called setlocale, so that call has to
    // come first.
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

namespace {

// The glyphs of the codes 0-31, then of 127-255; 32-126 are ASCII.
constexpr char32_t lowGlyphs[32] = {
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
};

// Entry 0 belongs to code 127, so an index is the code minus 127: é, code 130, is entry 3.
constexpr char32_t highGlyphs[129] = {
    U'⌂',
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',
    U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
    U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',
};

using L = LineGlyph;

// The line-drawing glyphs of the codes 176-223; every double or mixed line takes the single line
// of its shape.
constexpr LineGlyph boxGlyphs[48] = {
    // 176-191: ░ ▒ ▓ │ ┤ ╡ ╢ ╖ ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐
    L::board, L::checkerBoard, L::checkerBoard, L::vertical, L::teeRight, L::teeRight, L::teeRight,
    L::upperRight, L::upperRight, L::teeRight, L::vertical, L::upperRight, L::lowerRight, L::lowerRight,
    L::lowerRight, L::upperRight,
    // 192-207: └ ┴ ┬ ├ ─ ┼ ╞ ╟ ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧
    L::lowerLeft, L::teeBottom, L::teeTop, L::teeLeft, L::horizontal, L::cross, L::teeLeft, L::teeLeft,
    L::lowerLeft, L::upperLeft, L::teeBottom, L::teeTop, L::teeLeft, L::horizontal, L::cross,
    L::teeBottom,
    // 208-223: ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫ ╪ ┘ ┌ █ ▄ ▌ ▐ ▀
    L::teeBottom, L::teeTop, L::teeTop, L::lowerLeft, L::lowerLeft, L::upperLeft, L::upperLeft, L::cross,
    L::cross, L::lowerRight, L::upperLeft, L::block, L::scanLine9, L::block, L::block, L::scanLine1,
};

}  // namespace

char32_t cp437Glyph(std::uint8_t code) {
    if (code < 32) return lowGlyphs[code];
    if (code < 127) return code;
    return highGlyphs[code - 127];
}

int cp437CodeOf(char32_t character) {
    // Starts past code 127, so ⌂ gives -1 although the table holds it.
    for (int code = 128; code <= 255; ++code) {
        if (highGlyphs[code - 127] == character) return code;
    }
    return -1;
}

NarrowGlyph cp437NarrowGlyph(std::uint8_t code) {
    if (code >= 32 && code <= 126) return {static_cast<char>(code), L::none};
    if (code == 0 || code == 255) return {' ', L::none};
    // Code 205 (═) takes entry 29, the same horizontal line as 196 (─); the '?' is the fallback
    // character beside it.
    if (code >= 176 && code <= 223) return {'?', boxGlyphs[code - 176]};
    return {'?', L::none};
}

char plainTextByte(std::uint8_t code, bool toTerminal) {
    // Line feed and tab count as C0 too and come out as '?', so a line end must not pass through
    // here.
    const bool c0 = code < 32 || code == 127;
    const bool c1 = code >= 0x80 && code <= 0x9F;
    return c0 || (c1 && toTerminal) ? '?' : static_cast<char>(code);
}

}  // namespace keldo
