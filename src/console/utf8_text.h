// UTF-8 text as the screen shows it: how the bytes of an item fall into characters, and how many
// cells each character takes. A table of our own, not the locale's wcwidth, so that the cell
// model lays out a page the same on every machine; the presenter checks the terminal library's
// widths against it before it draws a character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace keldo {

// The UTF-8 character at the start of `bytes` (not empty): its length and code point. A code
// point of -1 for bytes that begin no character of two or more bytes (an ASCII byte, an overlong
// form, an encoded surrogate, a value beyond 10FFFFh, a byte that cannot lead), whose length is
// then the bytes that belong to it; a length of 0 when the bytes end before the character does.
struct Utf8Character {
    std::size_t length;
    long codePoint;
};
Utf8Character decodeUtf8(std::string_view bytes);

// One step through a UTF-8 item.
struct Utf8Step {
    enum class Kind : std::uint8_t {
        // `byte` is an ASCII byte, or a byte that does not begin a valid character (an overlong
        // form, a lone continuation byte, an encoded surrogate, a sequence cut short): it is
        // shown as code page 437 shows it, control codes acting as they always have.
        byte,
        // `character` is a valid character of two or more bytes, shown as itself in `width`
        // cells: 1, 2 for an East Asian wide character or an emoji, 0 for a combining mark or a
        // joiner, which joins the character before it.
        character,
    };
    Kind kind;
    std::uint8_t width;
    std::uint8_t length;  // bytes taken: 1 for a byte
    unsigned char byte;
    char32_t character;
};

// The step at the start of `bytes` (not empty). A control character of two bytes (80h-9Fh) and
// the line and bidirectional controls come back as U+FFFD in one cell: none reaches a terminal
// as a control.
Utf8Step nextUtf8Step(std::string_view bytes);

// The cells a valid character takes: 0, 1 or 2.
int cellWidth(char32_t character);

// The cells `item` takes on the screen when read as UTF-8: each byte step one cell, each character
// its width. A mark at the start of an item, with nothing before it to join, takes none.
std::size_t cellCount(std::string_view item);

// The longest start of `item` that takes at most `cells` cells when read as UTF-8, never cutting a
// character or parting it from its marks.
std::string_view leadingCells(std::string_view item, std::size_t cells);

// Appends the UTF-8 form of `character`.
void appendUtf8(std::string& text, char32_t character);

}  // namespace keldo
