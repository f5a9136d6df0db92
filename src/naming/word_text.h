// A word's characters as the naming options see them, in the encoding the list holds them in: a
// code page 437 byte is one character (the bytes 80h-FFh the letters and signs they show as), a
// UTF-8 word's characters its code points. What is made of a word stays in its encoding, but for
// the matching form and the shown form, which are UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/text_encoding.h"

namespace keldo {

enum class LetterCase : std::uint8_t {
    asis,
    lower,
    upper,
    // The first character that has a case in upper case (title case), the rest in lower case.
    title,
};

// `word` in `letterCase`, by the simple case mappings; a code page 437 letter changes only to a
// letter code page 437 has (é and É, but â stays, for it has no capital there).
std::string withCase(std::string_view word, TextEncoding encoding, LetterCase letterCase);

// `word` with each character folded to ASCII (asciiFold); empty when a character has no ASCII
// form.
std::optional<std::string> asciiForm(std::string_view word, TextEncoding encoding);

// Appends what block lists match `word` by, as UTF-8: each character folded to ASCII and then to
// lower case where it has an ASCII form, else to its lower case; blanks (space, tab) left out
// when `dropBlanks`.
void appendMatchingForm(std::string& out, std::string_view word, TextEncoding encoding, bool dropBlanks);

// The characters `text` counts: code points of UTF-8 (the bytes that do not continue one),
// bytes of code page 437.
std::size_t characterCount(std::string_view text, TextEncoding encoding);

// Appends `word` as UTF-8, as the screen shows it: a code page 437 word's bytes as their glyphs
// (the control bytes as the glyphs ☺ ... ⌂, 0 as a blank), a UTF-8 word as it is, but for any
// byte that begins no character, which becomes U+FFFD.
void appendShownUtf8(std::string& out, std::string_view word, TextEncoding encoding);

}  // namespace keldo
