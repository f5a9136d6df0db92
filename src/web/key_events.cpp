#include "web/key_events.h"

#include <array>
#include <cstdint>

#include "console/utf8_text.h"

namespace keldo {

namespace {

constexpr char escape = '\x1b';

// How xterm writes a key that has no character: "CSI final" or "SS3 final" alone, "CSI number ~",
// and with modifiers "CSI 1 ; m final" or "CSI number ; m ~".
struct NamedKey {
    std::string_view name;
    int number;  // 0: the letter form
    char final;
    bool ss3;    // SS3 when no modifier is held (F1 to F4)
};

constexpr std::array<NamedKey, 22> namedKeys{{
    {"ArrowUp", 0, 'A', false},   {"ArrowDown", 0, 'B', false}, {"ArrowRight", 0, 'C', false},
    {"ArrowLeft", 0, 'D', false}, {"Home", 0, 'H', false},      {"End", 0, 'F', false},
    {"Insert", 2, '~', false},    {"Delete", 3, '~', false},    {"PageUp", 5, '~', false},
    {"PageDown", 6, '~', false},  {"F1", 0, 'P', true},         {"F2", 0, 'Q', true},
    {"F3", 0, 'R', true},         {"F4", 0, 'S', true},         {"F5", 15, '~', false},
    {"F6", 17, '~', false},       {"F7", 18, '~', false},       {"F8", 19, '~', false},
    {"F9", 20, '~', false},       {"F10", 21, '~', false},      {"F11", 23, '~', false},
    {"F12", 24, '~', false},
}};

// xterm's modifier parameter: 1, plus 1 for Shift, 2 for Alt, 4 for Ctrl.
int modifierParameter(const KeyEvent& event) {
    return 1 + (event.shift ? 1 : 0) + (event.alt ? 2 : 0) + (event.ctrl ? 4 : 0);
}

std::string namedKeyBytes(const NamedKey& named, const KeyEvent& event) {
    const int modifiers = modifierParameter(event);
    std::string bytes(1, escape);
    if (modifiers == 1 && named.ss3) {
        bytes += 'O';
        bytes += named.final;
        return bytes;
    }
    bytes += '[';
    if (named.number != 0) {
        bytes += std::to_string(named.number);
    } else if (modifiers != 1) {
        bytes += '1';
    }
    if (modifiers != 1) bytes += ';' + std::to_string(modifiers);
    bytes += named.final;
    return bytes;
}

// The one character of `key`, when it holds exactly one (in UTF-8); else 0.
char32_t singleCharacter(std::string_view key) {
    if (key.empty()) return 0;
    const Utf8Character decoded = decodeUtf8(key);
    if (decoded.length != key.size()) return 0;
    if (decoded.codePoint >= 0) return static_cast<char32_t>(decoded.codePoint);
    const auto lead = static_cast<unsigned char>(key[0]);
    return lead < 0x80 ? lead : 0;
}

// Ctrl with a character, as a terminal sends it: the letters and @[\]^_ as their control codes,
// the blank and 2 as NUL, 3 to 7 and 8 as xterm has them; otherwise the character unchanged.
std::string controlBytes(char32_t character) {
    if (character >= 'a' && character <= 'z') character -= 'a' - 'A';
    if (character >= '@' && character <= '_') return std::string(1, static_cast<char>(character - '@'));
    switch (character) {
    case ' ': case '2': return std::string(1, '\0');
    case '3': return std::string(1, escape);
    case '4': return "\x1c";
    case '5': return "\x1d";
    case '6': return "\x1e";
    case '7': case '/': return "\x1f";
    case '8': case '?': return "\x7f";
    default: return {};
    }
}

// The character of the key's place, for Alt, which some layouts turn into another character
// (Alt-a gives "å" on a Mac): the letter or digit the key bears.
char32_t placeCharacter(const KeyEvent& event, char32_t character) {
    if (event.code.size() == 4 && event.code.starts_with("Key")) return static_cast<char32_t>(event.code[3] - 'A' + 'a');
    if (event.code.size() == 6 && event.code.starts_with("Digit")) return static_cast<char32_t>(event.code[5]);
    return character;
}

}  // namespace

std::string terminalBytes(const KeyEvent& event) {
    for (const NamedKey& named : namedKeys) {
        if (event.key == named.name) return namedKeyBytes(named, event);
    }
    const std::string prefix = event.alt ? std::string(1, escape) : std::string();
    if (event.key == "Escape") return std::string(1, escape);
    if (event.key == "Enter") return prefix + '\r';
    if (event.key == "Backspace") return prefix + (event.ctrl ? '\b' : '\x7f');
    if (event.key == "Tab") return event.shift ? std::string("\x1b[Z") : prefix + '\t';

    char32_t character = singleCharacter(event.key);
    if (character < 0x20 || character == 0x7F) return {};
    if (event.alt) {
        character = placeCharacter(event, character);
        // Alt with [ would open an escape sequence that the next key's bytes would end.
        if (character == '[') return {};
    }
    std::string bytes = prefix;
    if (event.ctrl) {
        const std::string control = controlBytes(character);
        if (!control.empty()) return bytes + control;
    }
    appendUtf8(bytes, character);
    return bytes;
}

}  // namespace keldo
