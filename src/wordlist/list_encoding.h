// Which encoding a word list is in. Unless the user names one, a list whose words are all valid
// UTF-8 and hold at least one character of two or more bytes is UTF-8; every other list (ASCII
// only, or code page 437 letters such as 82h, which is never valid UTF-8) is code page 437, read
// exactly as it always was.
//
// Valid UTF-8 is the strict form: no overlong encodings, no encoded surrogates (D800h-DFFFh),
// nothing above 10FFFFh, no continuation byte without a lead byte, no sequence cut short.
//
// A list read as UTF-8 that begins with a byte order mark (EF BB BF) loses it before its first
// item: the mark counts as the UTF-8 character it is for the guess, so that a list written with
// one is a UTF-8 list even when every word is ASCII, but it is no part of any word.
//
// Lists in ISO 8859-1 or Windows code page 1252 are read as the user names them, and their words
// are held as UTF-8 from then on: shown as their characters, written as UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/text_encoding.h"

namespace keldo {

// What a scan of one byte string found.
struct Utf8Scan {
    // The offset of the first byte that is not part of a valid UTF-8 character; empty when the
    // whole string is valid.
    std::optional<std::size_t> firstBadByte;
    // Whether a character of two or more bytes was met before the first bad byte.
    bool multiByte = false;
};

Utf8Scan scanUtf8(std::string_view bytes);

// The offset of the first byte of `bytes` from `at` on that is not ASCII, or the size: 128 bytes a
// step where the processor has them.
std::size_t skipAscii(std::string_view bytes, std::size_t at);

// What the words of a list come to as UTF-8, taken in stretch by stretch while the list loads:
// the ASCII runs are passed sixteen bytes a step, so that the tally costs about what reading the
// bytes once from memory costs.
class Utf8Tally {
public:
    // Takes in `bytes`: whole words, with nothing but ASCII bytes between them, so that a
    // character is never split between two words. Once a bad byte was met nothing more is looked
    // at: the list is not UTF-8, and its bytes are not all ASCII.
    void add(std::string_view bytes);

    bool valid() const { return valid_; }
    bool multiByte() const { return multiByte_; }
    // Every byte so far is ASCII, which reads alike in every encoding.
    bool ascii() const { return valid_ && !multiByte_; }

private:
    bool valid_ = true;
    bool multiByte_ = false;
};

// The encoding `bytes` give when they are the whole of a list.
TextEncoding guessEncoding(std::string_view bytes);

// What the user asked for: the guess, or one encoding whatever the bytes.
enum class EncodingChoice : std::uint8_t { automatic, cp437, utf8, latin1, cp1252 };

// What a list's bytes are, as the run reads them.
enum class ListEncoding : std::uint8_t { cp437, utf8, latin1, cp1252 };

// How the words of a list in `encoding` are held once it is loaded: the bytes of code page 437,
// or UTF-8 (a list in ISO 8859-1 or code page 1252 is turned into UTF-8 as it loads).
constexpr TextEncoding heldAs(ListEncoding encoding) {
    return encoding == ListEncoding::cp437 ? TextEncoding::cp437 : TextEncoding::utf8;
}

// Whether a list read under `choice` may be read as UTF-8, and so loses a byte order mark.
constexpr bool mayBeUtf8(EncodingChoice choice) {
    return choice == EncodingChoice::automatic || choice == EncodingChoice::utf8;
}

// The encoding of a list read under `choice` whose words gave `tally`, and which began with a
// byte order mark (`byteOrderMark`, taken off before its first item). UTF-8 chosen for words that
// are not valid UTF-8 is not decided here: the loader refuses them (word_list.h).
ListEncoding encodingOf(EncodingChoice choice, const Utf8Tally& tally, bool byteOrderMark);

// Appends `bytes`, text of ISO 8859-1 or code page 1252, as UTF-8. Each byte is one character:
// the bytes 80h-9Fh of ISO 8859-1 are its C1 controls, and the five bytes that code page 1252
// leaves undefined (81h, 8Dh, 8Fh, 90h, 9Dh) stand for the C1 controls of their values, as
// Windows and the web read them. The screen shows those as U+FFFD, and a terminal gets none.
template <typename Text>
void appendAsUtf8(Text& text, std::string_view bytes, ListEncoding from);

// The most bytes one byte of `from` takes as UTF-8.
constexpr std::size_t utf8BytesPerByte(ListEncoding from) {
    switch (from) {
    case ListEncoding::latin1: return 2;
    case ListEncoding::cp1252: return 3;  // the euro sign, U+20AC, and the other letters above U+07FF
    default: return 1;
    }
}

// The Unicode character of byte `byte` of code page 1252.
char32_t cp1252Character(unsigned char byte);

// "CP437", "UTF-8", "ISO-8859-1" or "CP1252", as the figures of a list name it.
std::string_view encodingName(ListEncoding encoding);

template <typename Text>
void appendAsUtf8(Text& text, std::string_view bytes, ListEncoding from) {
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            text.push_back(c);
            continue;
        }
        const char32_t character = from == ListEncoding::cp1252 ? cp1252Character(byte) : byte;
        if (character < 0x800) {
            text.push_back(static_cast<char>(0xC0 | (character >> 6)));
        } else {
            text.push_back(static_cast<char>(0xE0 | (character >> 12)));
            text.push_back(static_cast<char>(0x80 | ((character >> 6) & 0x3F)));
        }
        text.push_back(static_cast<char>(0x80 | (character & 0x3F)));
    }
}

}  // namespace keldo
