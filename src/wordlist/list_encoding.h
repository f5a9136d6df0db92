// Which encoding a word list is in. A list whose bytes are all valid UTF-8 and hold at least one
// character of two or more bytes is UTF-8; every other list (ASCII only, or code page 437 letters
// such as 82h, which is never valid UTF-8) is code page 437, read exactly as it always was.
//
// Valid UTF-8 is the strict form: no overlong encodings, no encoded surrogates (D800h-DFFFh),
// nothing above 10FFFFh, no continuation byte without a lead byte, no sequence cut short.
//
// A byte order mark (EF BB BF) at the start of the first word counts as the UTF-8 character it
// is, so a list that begins with one and is valid UTF-8 is a UTF-8 list even when every word is
// ASCII. The mark stays a byte of the first word: the words are kept as the file holds them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/text_encoding.h"

namespace keldo {

class WordList;

// What a scan of one byte string found.
struct Utf8Scan {
    // The offset of the first byte that is not part of a valid UTF-8 character; empty when the
    // whole string is valid.
    std::optional<std::size_t> firstBadByte;
    // Whether a character of two or more bytes was met before the first bad byte.
    bool multiByte = false;
};

Utf8Scan scanUtf8(std::string_view bytes);

// The encoding `bytes` give when they are the whole of a list.
TextEncoding guessEncoding(std::string_view bytes);

// Where a list first leaves UTF-8: word `word` (1 to n), byte `byte` of it (from 1), which holds
// `value`.
struct BadUtf8Byte {
    int word;
    std::size_t byte;
    unsigned char value;
};

// The encoding of the words of `words`, scanned word by word. A character is never split between
// two words: each word must be valid UTF-8 on its own.
TextEncoding guessEncoding(const WordList& words);
std::optional<BadUtf8Byte> firstBadUtf8Byte(const WordList& words);

// Whether every byte of every word is ASCII: such a list reads alike in both encodings.
bool isAscii(const WordList& words);

// What the user asked for: the guess, or one encoding whatever the bytes.
enum class EncodingChoice : std::uint8_t { automatic, cp437, utf8 };

// The encoding a run reads `words` in. UTF-8 chosen for a list that is not valid UTF-8 is refused
// (Refusal) with a line that names the list as `listShownAs` and says where its first bad byte is.
TextEncoding chooseEncoding(const WordList& words, EncodingChoice choice, std::string_view listShownAs);

// "CP437" or "UTF-8", as the figures of a list name it.
std::string_view encodingName(TextEncoding encoding);

}  // namespace keldo
