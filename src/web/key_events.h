// The page's keys as a terminal sends them: a browser's key event turned into the bytes an xterm
// would send for the same key, which the console's key decoder then reads as it reads a terminal.
// So the page has no key table of its own beyond the terminal's.
#pragma once

#include <string>
#include <string_view>

namespace keldo {

// What the page's script hands on of a KeyboardEvent.
struct KeyEvent {
    std::string_view key;   // KeyboardEvent.key: "a", "A", "Escape", "ArrowUp", "F5", "é" ...
    std::string_view code;  // KeyboardEvent.code: "KeyA", "Digit1" ... (the key's place)
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
};

// The bytes an xterm sends for `event` in UTF-8: a character as its UTF-8 bytes, Ctrl with a
// letter as its control code, Alt as an Esc before the character, the cursor, editing and
// function keys as their escape sequences with xterm's modifier parameter. Empty for a key that
// sends nothing (a modifier alone, a dead key, a key a terminal has no bytes for).
std::string terminalBytes(const KeyEvent& event);

}  // namespace keldo
