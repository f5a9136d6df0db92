#include "console/key_decoder.h"

#include <cstdint>
#include <vector>

#include "console/cp437.h"
#include "console/utf8_text.h"

namespace keldo {

namespace {

constexpr char escape = '\x1b';
// A sequence that runs on longer than this without its final byte is no key: it is dropped.
constexpr std::size_t longestSequence = 256;

using Rest = KeyDecoder::Rest;

enum Key : std::uint8_t {
    noKey, up, down, left, right, home, end, pageUp, pageDown, insert, del, backTab,
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
};

// The scan code of a key alone and with Shift, Ctrl or Alt; 0 where the key gives no key text.
// With several modifiers Alt counts before Ctrl and Ctrl before Shift, as on the PC keyboard.
struct ScanCodes {
    std::uint8_t plain, shift, ctrl, alt;
};

constexpr ScanCodes scanCodes[] = {
    {0, 0, 0, 0},        // noKey
    {72, 72, 0, 0},      // up
    {80, 80, 0, 0},      // down
    {75, 75, 115, 0},    // left
    {77, 77, 116, 0},    // right
    {71, 71, 119, 0},    // home
    {79, 79, 117, 0},    // end
    {73, 73, 132, 0},    // pageUp
    {81, 81, 118, 0},    // pageDown
    {82, 82, 0, 0},      // insert
    {83, 83, 0, 0},      // del
    {15, 15, 0, 0},      // backTab (Shift-Tab)
    {59, 84, 94, 104},   {60, 85, 95, 105},  {61, 86, 96, 106},  {62, 87, 97, 107},
    {63, 88, 98, 108},   {64, 89, 99, 109},  {65, 90, 100, 110}, {66, 91, 101, 111},
    {67, 92, 102, 112},  {68, 93, 103, 113}, {133, 135, 137, 139}, {134, 136, 138, 140},
};

// The modifier parameter of xterm less one, as bits.
constexpr int shiftBit = 1;
constexpr int altBit = 2;
constexpr int ctrlBit = 4;
constexpr int metaBit = 8;

std::string scanKey(int code) {
    if (code == 0) return {};
    return std::string{'\0', static_cast<char>(code)};
}

std::string keyText(Key key, int modifiers) {
    const ScanCodes& codes = scanCodes[key];
    if (modifiers & (altBit | metaBit)) return scanKey(codes.alt);
    if (modifiers & ctrlBit) return scanKey(codes.ctrl);
    if (modifiers & shiftBit) return scanKey(codes.shift);
    return scanKey(codes.plain);
}

// Alt with a letter gives the letter's scan code; with a digit, minus or equals 120-131.
std::string altCharacterKey(unsigned char c) {
    static constexpr std::string_view rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static constexpr int firstCodes[] = {16, 30, 44};
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
    for (int row = 0; row < 3; ++row) {
        std::size_t at = rows[row].find(static_cast<char>(c));
        if (at != std::string_view::npos) return scanKey(firstCodes[row] + static_cast<int>(at));
    }
    if (c >= '1' && c <= '9') return scanKey(120 + (c - '1'));
    if (c == '0') return scanKey(129);
    if (c == '-') return scanKey(130);
    if (c == '=') return scanKey(131);
    if (c == ' ') return " ";
    return {};
}

// One decoding step over the start of the waiting bytes: `length` bytes make `key` (empty: they
// give nothing). A length of 0 means the bytes so far are the start of something longer.
struct Step {
    std::size_t length = 0;
    std::string key;
    // The bytes taken began a sequence too long to be a key whose rest is still to come: how
    // that rest is to be dropped.
    KeyDecoder::Rest rest = KeyDecoder::Rest::none;
};

Step incomplete() { return {}; }

unsigned char byteAt(std::string_view bytes, std::size_t at) { return static_cast<unsigned char>(bytes[at]); }

// The numbers of a parameter string ("1;5"); an empty one counts 0. Sub-parameters are ignored.
std::vector<int> parameters(std::string_view text) {
    std::vector<int> numbers{0};
    bool inSubParameter = false;
    for (char c : text) {
        if (c == ';') {
            numbers.push_back(0);
            inSubParameter = false;
        } else if (c == ':') {
            inSubParameter = true;
        } else if (c >= '0' && c <= '9' && !inSubParameter && numbers.back() < 10000) {
            numbers.back() = numbers.back() * 10 + (c - '0');
        }
    }
    return numbers;
}

// The modifier bits of an xterm modifier parameter (2 Shift, 3 Alt, 5 Ctrl ...).
int modifierBits(int parameter) { return parameter > 1 ? parameter - 1 : 0; }

// The keys of "CSI number ~": the editing keys and the function keys of vt220, rxvt, screen and
// the Linux console, whose 25-34 are Shift-F3 to Shift-F10.
Key tildeKey(int number, int& modifiers) {
    switch (number) {
    case 1: case 7: return home;
    case 2: return insert;
    case 3: return del;
    case 4: case 8: return end;
    case 5: return pageUp;
    case 6: return pageDown;
    case 11: case 12: case 13: case 14: case 15: return static_cast<Key>(f1 + (number - 11));
    case 17: case 18: case 19: case 20: case 21: return static_cast<Key>(f6 + (number - 17));
    case 23: return f11;
    case 24: return f12;
    default: break;
    }
    static constexpr int shifted[] = {25, 26, 28, 29, 31, 32, 33, 34};
    for (int k = 0; k < 8; ++k) {
        if (number == shifted[k]) {
            modifiers |= shiftBit;
            return static_cast<Key>(f3 + k);
        }
    }
    return noKey;
}

// The key of a final letter shared by the CSI and SS3 forms.
Key letterKey(unsigned char final) {
    switch (final) {
    case 'A': return up;
    case 'B': return down;
    case 'C': return right;
    case 'D': return left;
    case 'F': return end;
    case 'H': return home;
    case 'P': return f1;
    case 'Q': return f2;
    case 'R': return f3;
    case 'S': return f4;
    default: return noKey;
    }
}

// rxvt's lower-case arrows: Shift after CSI, Ctrl after SS3.
Key rxvtArrow(unsigned char final) {
    switch (final) {
    case 'a': return up;
    case 'b': return down;
    case 'c': return right;
    case 'd': return left;
    default: return noKey;
    }
}

std::string csiKey(std::string_view parameterText, unsigned char final, int modifiers) {
    if (parameterText.find_first_of("<=>?") != std::string_view::npos) return {};
    std::vector<int> numbers = parameters(parameterText);
    switch (final) {
    case '~':
    case '$':
    case '^':
    case '@': {
        if (final == '~') modifiers |= numbers.size() > 1 ? modifierBits(numbers[1]) : 0;
        if (final == '$') modifiers |= shiftBit;
        if (final == '^') modifiers |= ctrlBit;
        if (final == '@') modifiers |= ctrlBit | shiftBit;
        Key key = tildeKey(numbers[0], modifiers);
        return keyText(key, modifiers);
    }
    case 'Z':
        return keyText(backTab, modifiers & ~shiftBit);
    case 'a': case 'b': case 'c': case 'd':
        return keyText(rxvtArrow(final), modifiers | shiftBit);
    default:
        modifiers |= numbers.size() > 1 ? modifierBits(numbers[1]) : 0;
        return keyText(letterKey(final), modifiers);
    }
}

std::string ss3Key(std::string_view parameterText, unsigned char final, int modifiers) {
    std::vector<int> numbers = parameters(parameterText);
    // Old xterms put the modifier alone ("\033O5P"), newer ones after a 1 ("\033O1;5P").
    if (!parameterText.empty()) modifiers |= modifierBits(numbers.size() > 1 ? numbers[1] : numbers[0]);
    if (Key arrow = rxvtArrow(final); arrow != noKey) return keyText(arrow, modifiers | ctrlBit);
    // The numeric keypad in application mode gives its characters.
    static constexpr std::string_view keypadFinals = "jklmnopqrstuvwxyMX";
    static constexpr std::string_view keypadCharacters = "*+,-./0123456789\r=";
    if (std::size_t at = keypadFinals.find(static_cast<char>(final)); at != std::string_view::npos) {
        if (modifiers & (altBit | metaBit)) return {};
        return std::string(1, keypadCharacters[at]);
    }
    return keyText(letterKey(final), modifiers);
}

bool isFinalByte(unsigned char c) { return c >= 0x40 && c <= 0x7E; }

// "ESC [" (or "ESC ESC [", Alt with the key) from `start`, just after the bracket.
Step decodeCsi(std::string_view bytes, std::size_t start, int modifiers) {
    std::size_t at = start;
    if (at >= bytes.size()) return incomplete();
    if (bytes[at] == '[') {
        // The Linux console's F1-F5: "ESC [ [ A" to "E".
        if (at + 1 >= bytes.size()) return incomplete();
        unsigned char final = byteAt(bytes, at + 1);
        Key key = final >= 'A' && final <= 'E' ? static_cast<Key>(f1 + (final - 'A')) : noKey;
        return {at + 2, keyText(key, modifiers)};
    }
    while (at < bytes.size() && byteAt(bytes, at) >= 0x30 && byteAt(bytes, at) <= 0x3F) ++at;
    const std::size_t parametersEnd = at;
    // rxvt ends its Shift keys with '$', which elsewhere would be an intermediate byte.
    while (at < bytes.size() && byteAt(bytes, at) >= 0x20 && byteAt(bytes, at) <= 0x2F &&
           !(bytes[at] == '$' && at == parametersEnd)) {
        ++at;
    }
    if (at >= bytes.size()) {
        if (at - start <= longestSequence) return incomplete();
        return {bytes.size(), {}, at == parametersEnd ? Rest::csiParameters : Rest::csiIntermediates};
    }
    unsigned char final = byteAt(bytes, at);
    // A byte that cannot end the sequence breaks it off: the sequence gives nothing and the byte
    // is read afresh.
    if (!isFinalByte(final) && final != '$') return {at, {}};
    if (at != parametersEnd || at - start > longestSequence) return {at + 1, {}};
    return {at + 1, csiKey(bytes.substr(start, parametersEnd - start), final, modifiers)};
}

// "ESC O" (or "ESC ESC O") from `start`, just after the O.
Step decodeSs3(std::string_view bytes, std::size_t start, int modifiers) {
    std::size_t at = start;
    while (at < bytes.size() && ((bytes[at] >= '0' && bytes[at] <= '9') || bytes[at] == ';')) ++at;
    if (at >= bytes.size()) {
        if (at - start <= longestSequence) return incomplete();
        return {bytes.size(), {}, Rest::ss3Parameters};
    }
    unsigned char final = byteAt(bytes, at);
    if (!isFinalByte(final)) {
        // "ESC O" and then no sequence: Alt-O was typed (Alt-Shift-O on a PC gives the same).
        if (at == start && modifiers == 0) return {start, altCharacterKey('O')};
        return {at, {}};
    }
    if (at - start > longestSequence) return {at + 1, {}};
    return {at + 1, ss3Key(bytes.substr(start, at - start), final, modifiers)};
}

// The key of bytes beyond ASCII that make no character of code page 437: a character it lacks,
// bytes that are no UTF-8, one cut short, or any such byte where the terminal does not send
// UTF-8. It is the first of those bytes, a code of 80h or above: a key of its own, never a
// letter and never Esc.
std::string foreignKey(unsigned char first) { return std::string(1, static_cast<char>(first)); }

// A character beyond ASCII from `at`: its code page 437 code, or its foreign key.
Step decodeCharacter(std::string_view bytes, std::size_t at, bool utf8) {
    if (!utf8) return {at + 1, foreignKey(byteAt(bytes, at))};
    Utf8Character character = decodeUtf8(bytes.substr(at));
    if (character.length == 0) return incomplete();
    int code = character.codePoint < 0 ? -1 : cp437CodeOf(static_cast<char32_t>(character.codePoint));
    if (code < 0) return {at + character.length, foreignKey(byteAt(bytes, at))};
    return {at + character.length, std::string(1, static_cast<char>(code))};
}

Step decodeEscape(std::string_view bytes, bool utf8) {
    if (bytes.size() < 2) return incomplete();
    unsigned char next = byteAt(bytes, 1);
    if (next == '[') return decodeCsi(bytes, 2, 0);
    if (next == 'O') return decodeSs3(bytes, 2, 0);
    if (next == escape) {
        // rxvt sends Alt with a cursor or function key as Esc before the sequence; any other
        // byte after two Escs means Esc was typed twice.
        if (bytes.size() < 3) return incomplete();
        if (bytes[2] == '[') return decodeCsi(bytes, 3, altBit);
        if (bytes[2] == 'O') return decodeSs3(bytes, 3, altBit);
        return {1, std::string(1, escape)};
    }
    if (next >= 0x80) {
        // Alt with a character beyond ASCII: no key text, but the whole character goes.
        Step character = decodeCharacter(bytes, 1, utf8);
        if (character.length == 0) return incomplete();
        return {character.length, {}};
    }
    return {2, altCharacterKey(next)};
}

Step decodeOne(std::string_view bytes, bool utf8) {
    unsigned char first = byteAt(bytes, 0);
    if (first == escape) return decodeEscape(bytes, utf8);
    if (first == 0) return {1, scanKey(3)};      // Ctrl-2 (and Ctrl-Space) send NUL
    if (first == 0x7F) return {1, "\b"};         // Backspace, as terminals send it
    if (first < 0x80) return {1, std::string(1, static_cast<char>(first))};
    return decodeCharacter(bytes, 0, utf8);
}

// The waiting bytes are all there will be: a start of something longer is taken as it stands.
// A sequence cut short by the silence gives nothing, and whatever of it comes late is dropped
// as its rest: a slow line must not turn the final byte of an arrow key into a letter.
Step decideIncomplete(std::string_view bytes) {
    if (byteAt(bytes, 0) != escape) return {bytes.size(), foreignKey(byteAt(bytes, 0))};
    if (bytes.size() == 1 || bytes[1] == escape) return {1, std::string(1, escape)};
    if (bytes.size() == 2 && bytes[1] == 'O') return {2, altCharacterKey('O')};
    if (bytes[1] == '[' && bytes.size() > 2 && bytes[2] == '[') return {bytes.size(), {}, Rest::linuxFinal};
    if (bytes[1] == '[') {
        const bool intermediates = bytes.find_first_of(" !\"#$%&'()*+,-./", 2) != std::string_view::npos;
        return {bytes.size(), {}, intermediates ? Rest::csiIntermediates : Rest::csiParameters};
    }
    if (bytes[1] == 'O') return {bytes.size(), {}, Rest::ss3Parameters};
    return {bytes.size(), {}};
}

// How the byte `c` goes with the rest of a dropped sequence: whether it is part of it, and what
// is left of the sequence after it.
struct RestStep {
    bool taken;
    KeyDecoder::Rest rest;
};

RestStep dropRest(KeyDecoder::Rest rest, unsigned char c) {
    using Rest = KeyDecoder::Rest;
    const bool parameter = c >= 0x30 && c <= 0x3F;
    const bool intermediate = c >= 0x20 && c <= 0x2F;
    switch (rest) {
    case Rest::csiParameters:
        if (parameter) return {true, rest};
        if (c == '$' || isFinalByte(c)) return {true, Rest::none};
        if (intermediate) return {true, Rest::csiIntermediates};
        break;
    case Rest::csiIntermediates:
        if (intermediate) return {true, rest};
        if (isFinalByte(c)) return {true, Rest::none};
        break;
    case Rest::ss3Parameters:
        if ((c >= '0' && c <= '9') || c == ';') return {true, rest};
        if (isFinalByte(c)) return {true, Rest::none};
        break;
    case Rest::linuxFinal:
        return {true, Rest::none};
    case Rest::none:
        break;
    }
    return {false, Rest::none};
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes) {
    pending_ += bytes;
    decodePending(false);
}

void KeyDecoder::silence() { decodePending(true); }

std::string KeyDecoder::takeKey() {
    if (keys_.empty()) return {};
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    return key;
}

void KeyDecoder::decodePending(bool final) {
    std::size_t used = 0;
    while (used < pending_.size()) {
        if (rest_ != Rest::none) {
            const RestStep dropped = dropRest(rest_, byteAt(pending_, used));
            rest_ = dropped.rest;
            if (dropped.taken) ++used;
            continue;
        }
        std::string_view bytes = std::string_view(pending_).substr(used);
        Step step = decodeOne(bytes, utf8_);
        if (step.length == 0) {
            if (!final) break;
            step = decideIncomplete(bytes);
        }
        if (!step.key.empty()) keys_.push_back(std::move(step.key));
        used += step.length;
        rest_ = step.rest;
    }
    pending_.erase(0, used);
}

}  // namespace keldo
