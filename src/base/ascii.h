// The letters a-z and A-Z, as names and device names compare and upper-case them: ASCII only,
// whatever the locale, so that a byte of code page 437 or of UTF-8 is never changed.
#pragma once

namespace keldo {

constexpr char asciiUpperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

constexpr bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace keldo
