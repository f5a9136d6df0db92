#include "base/quoted.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <vector>

namespace keldo {

namespace {

// How the shell takes one character of a text.
enum class Kind : std::uint8_t {
    plain,    // as it stands, outside quotes too
    special,  // only within quotes
    control,  // only as an escape, in $'...'
};

struct Character {
    std::string_view bytes;
    Kind kind;
    // Stands unchanged between double quotes, which would otherwise treat it in a way of their own.
    bool fitsDoubleQuotes;
};

// An ASCII byte that means nothing to the shell anywhere in a word.
bool ordinaryByte(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           std::string_view("%+,-./:]_@").find(static_cast<char>(c)) != std::string_view::npos;
}

// The characters of `text` under the locale's character set: a multibyte character that the
// locale prints is one character, every other byte one of its own.
std::vector<Character> charactersOf(std::string_view text, bool colonSpecial) {
    std::vector<Character> characters;
    std::mbstate_t state{};
    const bool multibyte = MB_CUR_MAX > 1;
    for (std::size_t at = 0; at < text.size();) {
        const auto c = static_cast<unsigned char>(text[at]);
        std::size_t length = 1;
        Kind kind = Kind::plain;
        bool fits = false;
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7F) {
                kind = Kind::control;
            } else if (c == ':' && colonSpecial) {
                kind = Kind::special;
                fits = true;
            } else if (ordinaryByte(c)) {
                fits = true;
            } else if (c == ' ' || c == '\'') {
                kind = Kind::special;
                fits = true;
            } else if (c == '#' || c == '~') {
                // Special only where a word begins.
                kind = at == 0 ? Kind::special : Kind::plain;
                fits = at == 0;
            } else if (c == '{' || c == '}') {
                kind = text.size() == 1 ? Kind::special : Kind::plain;
            } else {
                kind = Kind::special;
            }
        } else if (!multibyte) {
            kind = std::isprint(c) != 0 ? Kind::plain : Kind::control;
            fits = kind == Kind::plain;
        } else {
            wchar_t wide = 0;
            std::mbstate_t probe = state;
            const std::size_t got = std::mbrtowc(&wide, text.data() + at, text.size() - at, &probe);
            if (got != static_cast<std::size_t>(-1) && got != static_cast<std::size_t>(-2) && got != 0 &&
                std::iswprint(static_cast<std::wint_t>(wide)) != 0) {
                length = got;
                state = probe;
                fits = true;
            } else {
                kind = Kind::control;
                state = std::mbstate_t{};
            }
        }
        characters.push_back({text.substr(at, length), kind, fits});
        at += length;
    }
    return characters;
}

void appendEscape(std::string& out, unsigned char c) {
    switch (c) {
    case '\a': out += "\\a"; return;
    case '\b': out += "\\b"; return;
    case '\t': out += "\\t"; return;
    case '\n': out += "\\n"; return;
    case '\v': out += "\\v"; return;
    case '\f': out += "\\f"; return;
    case '\r': out += "\\r"; return;
    default: break;
    }
    out += '\\';
    out += static_cast<char>('0' + (c >> 6));
    out += static_cast<char>('0' + ((c >> 3) & 7));
    out += static_cast<char>('0' + (c & 7));
}

std::string quote(std::string_view text, bool bareWhenPlain) {
    const std::vector<Character> characters = charactersOf(text, bareWhenPlain);
    bool plain = !text.empty();
    bool singleQuote = false;
    bool allFitDoubleQuotes = true;
    for (const Character& character : characters) {
        plain = plain && character.kind == Kind::plain;
        singleQuote = singleQuote || character.bytes == "'";
        allFitDoubleQuotes = allFitDoubleQuotes && character.fitsDoubleQuotes;
    }
    if (plain && bareWhenPlain) return std::string(text);
    if (singleQuote && allFitDoubleQuotes) {
        // Built in place: g++ 12 at -O3 warns falsely (-Wrestrict) on "\"" + std::string.
        std::string out;
        out.reserve(text.size() + 2);
        out += '"';
        out += text;
        out += '"';
        return out;
    }

    std::string out = "'";
    bool escaping = false;
    for (const Character& character : characters) {
        if (character.kind == Kind::control) {
            if (!escaping) out += "'$'";
            escaping = true;
            for (const char byte : character.bytes) appendEscape(out, static_cast<unsigned char>(byte));
            continue;
        }
        if (escaping) out += "''";
        escaping = false;
        if (character.bytes == "'") {
            out += "'\\''";
        } else {
            out += character.bytes;
        }
    }
    out += '\'';
    return out;
}

}  // namespace

std::string quotedName(std::string_view name) { return quote(name, true); }

std::string quoted(std::string_view text) { return quote(text, false); }

}  // namespace keldo
