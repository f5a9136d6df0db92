// A small program on the console for the tests that run it in a pseudo-terminal: it draws a
// known screen, then echoes every key text as hex on row 24 (and into a log file), until "Q".
//
//     console-driver glyphs|keys|size|pages [KEYLOG]
//
// glyphs: every code 0-255 that prints as a glyph, code c in colour byte c, at row 1 + c / 32,
//         column 1 + 2 * (c % 32); a bell on row 10.
// keys:   only the echo row.
// size:   "TOP LEFT" at (1, 1), "BOTTOM RIGHT" ending at (25, 80).
// pages:  the title band and a page of sixteen random alias lines at each key, as the selection
//         page draws them (for measuring the bytes a new page costs).
// The key "!" aborts, "S" raises SIGSEGV (crash tests). Exit codes: 0 after "Q" or at the end of
// a redirected input, 128 + the signal for an ending signal, 1 after a run error.
#include <signal.h>
#include <sys/resource.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "base/run_error.h"
#include "console/linux/terminal_session.h"
#include "console/text_console.h"
#include "support/hex_bytes.h"

namespace {

using keldo::hex;
using keldo::TextConsole;

void drawGlyphs(TextConsole& console) {
    for (int code = 0; code < 256; ++code) {
        switch (code) {
        case 7: case 9: case 10: case 11: case 12: case 13: case 28: case 29: case 30: case 31:
            continue;  // these act instead of showing a glyph
        default:
            break;
        }
        console.setColours((code & 15) + ((code & 0x80) ? 16 : 0), (code >> 4) & 7);
        console.moveCursor(1 + code / 32, 1 + 2 * (code % 32));
        console.printText(std::string(1, static_cast<char>(code)));
    }
    console.setColours(7, 0);
    console.moveCursor(10, 1);
    console.printText("Bell:\a.");
}

void drawSizeMarks(TextConsole& console) {
    console.setColours(14, 1);
    console.moveCursor(1, 1);
    console.printText("TOP LEFT");
    console.moveCursor(25, 69);
    console.printText("BOTTOM RIGHT");
}

std::string randomWord(std::minstd_rand& random) {
    std::uniform_int_distribution<int> length(3, 11);
    std::uniform_int_distribution<int> letter(0, 25);
    std::string word(1, static_cast<char>('A' + letter(random)));
    for (int n = length(random); n > 1; --n) word += static_cast<char>('a' + letter(random));
    return word;
}

void drawTitleBand(TextConsole& console) {
    console.setColours(0, 3);
    console.clearScreen();
    console.moveCursor(3, 1);
    console.printText("  Random Alias Generator");
    console.setColours(0, 4);
    console.moveCursor(5, 1);
    console.printText(std::string(80, ' '));
    console.setViewport(6, 22);
}

void fillPage(TextConsole& console, std::minstd_rand& random) {
    console.setColours(15, 1);
    console.clearViewport();
    console.printLine("");
    for (int slot = 0; slot < 16; ++slot) {
        console.printText(std::string(1, static_cast<char>('A' + slot)));
        console.printText("            ");
        console.printText(randomWord(random));
        console.printText(" ");
        console.printLine(randomWord(random));
    }
    console.setColours(0, 4);
    console.printText(std::string(80, ' '));
}

int run(keldo::TerminalSession& terminal, const std::string& mode, const char* keyLog) {
    TextConsole console{terminal.presenterChoice()};
    std::minstd_rand random(1);
    if (mode == "glyphs") drawGlyphs(console);
    if (mode == "size") drawSizeMarks(console);
    if (mode == "pages") {
        drawTitleBand(console);
        fillPage(console, random);
    }
    if (mode == "keys") console.setColours(7, 0);
    for (int count = 1;; ++count) {
        std::string key = console.readKey();
        if (key == "!") std::abort();
        if (key == "S") ::raise(SIGSEGV);
        if (keyLog != nullptr) {
            if (FILE* log = std::fopen(keyLog, "a")) {
                std::fprintf(log, "%s\n", hex(key).c_str());
                std::fclose(log);
            }
        }
        if (key == "Q") return 0;
        if (mode == "pages") {
            fillPage(console, random);
            continue;
        }
        console.setColours(7, 0);
        console.moveCursor(24, 1);
        std::string echo = "key " + std::to_string(count) + ": " + hex(key);
        echo.resize(40, ' ');
        console.printText(echo);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_CTYPE, "");
    rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    const std::string mode = argc > 1 ? argv[1] : "keys";
    keldo::TerminalSession terminal;
    int code = 0;
    try {
        code = run(terminal, mode, argc > 2 ? argv[2] : nullptr);
    } catch (const keldo::InputExhausted&) {
        code = 0;
    } catch (const keldo::EndingSignal& ending) {
        code = 128 + ending.number;
    } catch (const keldo::RunError& failure) {
        std::fprintf(stderr, "run error %d\n", failure.number);
        code = 1;
    }
    terminal.handBack();
    return code;
}
