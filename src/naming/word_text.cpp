/*
 * Rewrites a word character by character for the naming options: in another case, folded to ASCII,
 * in the form block lists compare, or as shown on the screen. A word of ASCII bytes alone takes a
 * short path through the first three, with no decoding or table lookups. Other words are decoded
 * one character at a time, except that case changes in code page 437 go by byte through tables
 * built on first use. Bytes that are not valid UTF-8 travel along marked as such, and each
 * function decides what becomes of them.
 */
#include "naming/word_text.h"

#include <array>

#include "console/cp437.h"
#include "console/utf8_text.h"
#include "wordlist/list_encoding.h"
#include "naming/letters.h"

namespace keldo {

namespace {

// One character of a word: its code point, and the bytes it takes. A UTF-8 byte that begins no
// character is one character of its own, `valid` false.
struct Character {
    char32_t code;
    std::size_t length;
    bool valid;
};

// Needs a text that is not empty. Bytes below 80h stand for themselves in both encodings, so
// control bytes and tabs are not turned into glyphs here. An invalid character carries its first
// byte as the code, and takes the whole rest of the text when the decoder gives no length.
Character characterAt(std::string_view text, TextEncoding encoding) {
    const auto byte = static_cast<unsigned char>(text[0]);
    if (byte < 0x80) return {byte, 1, true};
    if (encoding == TextEncoding::cp437) return {cp437Glyph(byte), 1, true};
    const Utf8Character decoded = decodeUtf8(text);
    if (decoded.codePoint < 0 || decoded.length == 0) return {byte, decoded.length == 0 ? text.size() : decoded.length, false};
    return {static_cast<char32_t>(decoded.codePoint), decoded.length, true};
}

template <typename Visit>
void forEachCharacter(std::string_view text, TextEncoding encoding, Visit visit) {
    while (!text.empty()) {
        const Character character = characterAt(text, encoding);
        // At least one byte goes in each round, so the loop ends.
        const std::size_t length = character.length == 0 ? 1 : character.length;
        visit(character, text.substr(0, length));
        text.remove_prefix(length);
    }
}

// The code page 437 bytes of each byte's upper and lower case.
struct Cp437Cases {
    std::array<unsigned char, 256> upper;
    std::array<unsigned char, 256> lower;
    // Kept apart from the two tables because a letter can have a case and yet no capital in the
    // code page. In title case the â of âge counts as the first letter and stays, so the g is not
    // raised in its place.
    std::array<bool, 256> cased;
};

const Cp437Cases& cp437Cases() {
    static const Cp437Cases cases = [] {
        Cp437Cases made{};
        for (int byte = 0; byte < 256; ++byte) {
            const char32_t glyph = byte < 0x80 ? static_cast<char32_t>(byte) : cp437Glyph(static_cast<std::uint8_t>(byte));
            const auto codeOf = [byte](char32_t character) {
                // A byte from 80h up keeps its value rather than become an ASCII letter, and below
                // it stays too when the code page lacks the other case.
                if (character < 0x80) return static_cast<unsigned char>(byte < 0x80 ? character : byte);
                const int code = cp437CodeOf(character);
                return static_cast<unsigned char>(code >= 0 ? code : byte);
            };
            made.upper[byte] = codeOf(upperCase(glyph));
            made.lower[byte] = codeOf(lowerCase(glyph));
            made.cased[byte] = hasCase(glyph);
        }
        return made;
    }();
    return cases;
}

// Whether every byte of `text` is ASCII: such a word is its own character in every encoding,
// and the fixed tables have nothing to say of it but ASCII's case. Most lists' words are.
bool allAscii(std::string_view text) { return skipAscii(text, 0) == text.size(); }

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::string withCase(std::string_view word, TextEncoding encoding, LetterCase letterCase) {
    if (letterCase == LetterCase::asis) return std::string(word);
    // True once no capital is owed any more, which for plain lower and upper case is from the
    // start.
    bool titled = letterCase != LetterCase::title;
    if (allAscii(word)) {
        std::string out(word);
        for (char& c : out) {
            if (!isAsciiLetter(c)) continue;
            bool upper = letterCase == LetterCase::upper;
            // Characters without a case are passed over before this, so 3rd becomes 3Rd in title
            // case.
            if (!titled) upper = titled = true;
            // ASCII cases differ only in bit 20h (a is 61h, A is 41h). That holds for letters
            // alone: the same bit would turn [ into {.
            c = static_cast<char>(upper ? c & ~0x20 : c | 0x20);
        }
        return out;
    }
    std::string out;
    out.reserve(word.size());
    if (encoding == TextEncoding::cp437) {
        const Cp437Cases& cases = cp437Cases();
        for (const char c : word) {
            const auto byte = static_cast<unsigned char>(c);
            bool upper = letterCase == LetterCase::upper;
            if (!titled && cases.cased[byte]) upper = titled = true;
            out += static_cast<char>(upper ? cases.upper[byte] : cases.lower[byte]);
        }
        return out;
    }
    forEachCharacter(word, encoding, [&](const Character& character, std::string_view bytes) {
        if (!character.valid) {
            out += bytes;
            return;
        }
        char32_t code = letterCase == LetterCase::upper ? upperCase(character.code) : lowerCase(character.code);
        if (!titled && hasCase(character.code)) {
            // Title case can differ from upper case: U+01C6 has U+01C5 as its title form but
            // U+01C4 as its capital.
            code = titleCase(character.code);
            titled = true;
        }
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else {
            appendUtf8(out, code);
        }
    });
    return out;
}

std::optional<std::string> asciiForm(std::string_view word, TextEncoding encoding) {
    if (allAscii(word)) return std::string(word);
    std::string out;
    out.reserve(word.size());
    bool folds = true;
    forEachCharacter(word, encoding, [&](const Character& character, std::string_view) {
        const std::optional<std::string_view> fold = character.valid ? asciiFold(character.code) : std::nullopt;
        if (!fold) {
            // The walk cannot be stopped from inside the visit, so the failure is remembered and
            // the partial result dropped after it.
            folds = false;
            return;
        }
        out += *fold;
    });
    if (!folds) return std::nullopt;
    return out;
}

void appendMatchingForm(std::string& out, std::string_view word, TextEncoding encoding, bool dropBlanks) {
    if (allAscii(word)) {
        const std::size_t start = out.size();
        // Grown to the most the word can need, then cut to what was written: New York without its
        // blank takes 8 bytes and keeps 7.
        out.resize(start + word.size());
        char* to = out.data() + start;
        for (const char c : word) {
            if (dropBlanks && (c == ' ' || c == '\t')) continue;
            *to++ = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        }
        out.resize(static_cast<std::size_t>(to - out.data()));
        return;
    }
    forEachCharacter(word, encoding, [&](const Character& character, std::string_view bytes) {
        if (!character.valid) {
            out += bytes;
            return;
        }
        if (dropBlanks && (character.code == ' ' || character.code == '\t')) return;
        if (const std::optional<std::string_view> fold = asciiFold(character.code)) {
            // A fold may be several characters and may hold capitals, so each one is lowered.
            for (const char c : *fold) out += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
            return;
        }
        appendUtf8(out, lowerCase(character.code));
    });
}

std::size_t characterCount(std::string_view text, TextEncoding encoding) {
    if (encoding == TextEncoding::cp437) return text.size();
    std::size_t count = 0;
    // Bytes of the form 10xxxxxx continue a character, so é (C3h A9h) counts once.
    for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

void appendShownUtf8(std::string& out, std::string_view word, TextEncoding encoding) {
    if (encoding == TextEncoding::cp437) {
        for (const char c : word) {
            const auto byte = static_cast<unsigned char>(c);
            // The control bytes and 7Fh need their glyphs here, which characterAt would not give,
            // so this branch reads the bytes itself.
            if (byte >= 0x20 && byte < 0x7F) {
                out += c;
            } else {
                appendUtf8(out, cp437Glyph(byte));
            }
        }
        return;
    }
    forEachCharacter(word, encoding, [&](const Character& character, std::string_view bytes) {
        if (character.valid) {
            out += bytes;
        } else {
            // One mark stands for the whole invalid stretch the decoder reported, which may be
            // more than one byte.
            appendUtf8(out, 0xFFFD);
        }
    });
}

}  // namespace keldo
