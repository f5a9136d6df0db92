// Turns the bytes a terminal sends for key presses into the console's key texts: one character
// for a key with a character code, a zero byte and the scan code for the others. One key press
// gives at most one key text; a sequence the table does not know is consumed whole and gives none,
// however it arrives. Bytes beyond ASCII that give no character of code page 437 (a character it
// lacks, bytes that are no UTF-8, a character cut short) are a key of their own whose code is
// their first byte: never a letter, never Esc.
//
// Understood: xterm and its kin (CSI and SS3 forms, the modifier parameter ";2" Shift, ";3" Alt,
// ";5" Ctrl ...), rxvt ("$" Shift, "^" Ctrl), the Linux console (F1-F5 as "\033[[A" ... "E"),
// screen and tmux ("\033[1~" Home, "\033[4~" End), Alt as an Esc prefix, UTF-8 characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace keldo {

// How long a lone Esc (or the start of a sequence) waits for the rest before it counts as typed.
constexpr int escapeSilenceMs = 25;

class KeyDecoder {
public:
    // `utf8`: the terminal sends characters beyond ASCII as UTF-8; otherwise each such byte is a
    // key of its own, its code the byte.
    explicit KeyDecoder(bool utf8) : utf8_(utf8) {}

    // Takes bytes as they arrive, in any pieces.
    void feed(std::string_view bytes);
    // Whether bytes wait that may be the start of a longer sequence (a lone Esc so far).
    bool waitingForMore() const { return !pending_.empty(); }
    // Nothing followed the waiting bytes for escapeSilenceMs: they are taken as they stand (a lone
    // Esc is the Esc key).
    void silence();
    // The oldest key text not yet taken, removed; empty when there is none.
    std::string takeKey();

    // What is still to come of a sequence that gives no key, once its start has been taken:
    // a sequence too long to be a key, or one that a silence cut short. Its rest is dropped
    // however it arrives, up to and with its final byte.
    enum class Rest : std::uint8_t { none, csiParameters, csiIntermediates, ss3Parameters, linuxFinal };

private:
    void decodePending(bool final);

    bool utf8_;
    std::string pending_;
    Rest rest_ = Rest::none;
    std::deque<std::string> keys_;
};

}  // namespace keldo
