// The letters as the naming options see them, by fixed tables of Unicode 14.0 that no locale and
// no later Unicode changes: each character's simple case mappings, and its ASCII fold.
#pragma once

#include <optional>
#include <string_view>

namespace keldo {

// The simple (one character to one) mappings; a character without one is itself.
char32_t upperCase(char32_t character);
char32_t lowerCase(char32_t character);
// The upper case, but for the four digraphs that have a title case of their own (Dž, Lj, Nj, Dz).
char32_t titleCase(char32_t character);
// Whether the character has another case: it is a letter that case changes.
bool hasCase(char32_t character);

// The ASCII letters a character folds to: an ASCII character is itself, a Latin letter its base
// letter or letters in its own case (é e, ß ss, Æ AE, ø o, ł l), a combining mark (U+0300 to
// U+036F) nothing. Empty for any other character: it has no ASCII form.
std::optional<std::string_view> asciiFold(char32_t character);

}  // namespace keldo
