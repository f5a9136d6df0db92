// The page's keys: each browser key event, as the page's script hands it on, goes through the
// bytes a terminal would send and the console's own key decoder to the key text a PC keyboard
// gives for that key.
#include "web/key_events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/key_decoder.h"
#include "support/hex_bytes.h"

namespace keldo {
namespace {

std::string scan(int code) { return std::string{'\0', static_cast<char>(code)}; }

// The key texts the decoder reads from the bytes of `event`, taken whole as the page takes them.
std::vector<std::string> keyTexts(const KeyEvent& event) {
    KeyDecoder decoder(true);
    decoder.feed(terminalBytes(event));
    if (decoder.waitingForMore()) decoder.silence();
    std::vector<std::string> keys;
    for (std::string key = decoder.takeKey(); !key.empty(); key = decoder.takeKey()) keys.push_back(key);
    return keys;
}

struct Case {
    KeyEvent event;
    std::vector<std::string> keys;
};

std::string describe(const KeyEvent& event) {
    return std::string(event.ctrl ? "Ctrl+" : "") + (event.alt ? "Alt+" : "") + (event.shift ? "Shift+" : "") +
           std::string(event.key) + " (" + std::string(event.code) + ")";
}

TEST(KeyEvents, EachKeyGivesTheKeyTextOfThePcKeyboard) {
    const Case cases[] = {
        {{"a", "KeyA"}, {"a"}},
        {{"A", "KeyA", false, false, true}, {"A"}},
        {{"z", "KeyZ"}, {"z"}},
        {{"7", "Digit7"}, {"7"}},
        {{" ", "Space"}, {" "}},
        {{"[", "BracketLeft"}, {"["}},
        {{"Escape", "Escape"}, {"\x1b"}},
        {{"Escape", "Escape", false, true}, {"\x1b"}},
        {{"Enter", "Enter"}, {"\r"}},
        {{"Backspace", "Backspace"}, {"\b"}},
        {{"Tab", "Tab"}, {"\t"}},
        {{"Tab", "Tab", false, false, true}, {scan(15)}},
        {{"ArrowUp", "ArrowUp"}, {scan(72)}},
        {{"ArrowDown", "ArrowDown"}, {scan(80)}},
        {{"ArrowLeft", "ArrowLeft"}, {scan(75)}},
        {{"ArrowRight", "ArrowRight"}, {scan(77)}},
        {{"ArrowLeft", "ArrowLeft", true}, {scan(115)}},
        {{"ArrowUp", "ArrowUp", false, false, true}, {scan(72)}},
        {{"Home", "Home"}, {scan(71)}},
        {{"End", "End"}, {scan(79)}},
        {{"PageUp", "PageUp"}, {scan(73)}},
        {{"PageDown", "PageDown", true}, {scan(118)}},
        {{"Insert", "Insert"}, {scan(82)}},
        {{"Delete", "Delete"}, {scan(83)}},
        {{"F1", "F1"}, {scan(59)}},
        {{"F4", "F4"}, {scan(62)}},
        {{"F5", "F5"}, {scan(63)}},
        {{"F10", "F10"}, {scan(68)}},
        {{"F11", "F11"}, {scan(133)}},
        {{"F12", "F12"}, {scan(134)}},
        {{"F1", "F1", false, false, true}, {scan(84)}},
        {{"F1", "F1", true}, {scan(94)}},
        {{"F1", "F1", false, true}, {scan(104)}},
        {{"F12", "F12", true, false, true}, {scan(138)}},
        {{"c", "KeyC", true}, {"\x03"}},
        {{"C", "KeyC", true, false, true}, {"\x03"}},
        {{"2", "Digit2", true}, {scan(3)}},
        {{"a", "KeyA", false, true}, {scan(30)}},
        // A Mac's Alt turns the key into another character; the key's place still counts.
        {{"å", "KeyA", false, true}, {scan(30)}},
        {{"1", "Digit1", false, true}, {scan(120)}},
        {{"-", "Minus", false, true}, {scan(130)}},
        {{"=", "Equal", false, true}, {scan(131)}},
        {{"é", "Quote"}, {"\x82"}},
        {{"½", "Digit5"}, {"\xAB"}},
        // Beyond code page 437: a key of its own, the first byte of the character's UTF-8.
        {{"日", ""}, {"\xE6"}},
        {{"😀", ""}, {"\xF0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.event) + " sends " + hex(terminalBytes(c.event)));
        EXPECT_EQ(keyTexts(c.event), c.keys);
    }
}

TEST(KeyEvents, KeysATerminalSendsNothingForGiveNoKeyAndLeaveTheNextKeyWhole) {
    const KeyEvent silent[] = {
        {"Shift", "ShiftLeft", false, false, true}, {"Control", "ControlLeft", true}, {"Dead", "Quote"},
        {"Unidentified", ""}, {"F13", "F13"}, {"ContextMenu", "ContextMenu"}, {"AudioVolumeUp", ""},
        // Alt with [ would begin an escape sequence that the next key ends.
        {"[", "BracketLeft", false, true},
    };
    for (const KeyEvent& event : silent) {
        SCOPED_TRACE(describe(event));
        KeyDecoder decoder(true);
        decoder.feed(terminalBytes(event));
        if (decoder.waitingForMore()) decoder.silence();
        decoder.feed(terminalBytes({"q", "KeyQ"}));
        EXPECT_EQ(decoder.takeKey(), "q");
        EXPECT_EQ(decoder.takeKey(), "");
    }
}

}  // namespace
}  // namespace keldo
