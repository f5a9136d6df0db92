// The two encodings a word list may be in, as every layer that shows or writes its words needs to
// know: code page 437, the list's bytes as the DOS world wrote them, or UTF-8.
#pragma once

#include <cstdint>

namespace keldo {

enum class TextEncoding : std::uint8_t { cp437, utf8 };

}  // namespace keldo
