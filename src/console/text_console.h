// The program's one screen and keyboard. Drawing goes to the cell model; the model reaches the
// user through the terminal presenter, or as plain text when standard output is not a terminal.
// The terminal is taken over at the first operation, not before, and handed back on every end.
//
// Output leaves only when the console is about to wait for a key, at flush() and at the
// hand-back: one update for everything drawn in between. When curses cannot drive the terminal
// (TERM unset or unknown), the console writes the plain text there as it would to a file.
// holdSignals() must have been called before the first operation: the key wait is where the held
// signals arrive (an ending one throws EndingSignal; SIGTSTP hands the terminal back and stops,
// SIGCONT takes it over again, SIGWINCH redraws at the new size).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "console/console_model.h"
#include "console/wait_ends.h"

namespace keldo {

class TerminalPresenter;
class Keyboard;
class RawTerminalMode;

// Selects a console that presents nothing and reads its keys from a queue (screen tests).
struct HeadlessConsole {};

class TextConsole {
public:
    TextConsole();
    explicit TextConsole(HeadlessConsole);
    TextConsole(const TextConsole&) = delete;
    TextConsole& operator=(const TextConsole&) = delete;
    ~TextConsole();  // hands the terminal back

    void setColours(int foreground, int background);
    void clearScreen();
    void clearViewport();
    void setViewport(int top, int bottom);
    void moveCursor(int row);
    void moveCursor(int row, int column);
    void printText(std::string_view text);
    void printLine(std::string_view text);
    void printInteger(std::int16_t value);
    // How printed text is read from now on (see ConsoleModel::setTextEncoding); code page 437 at
    // start. Plain text follows it: UTF-8 text goes out as UTF-8, code page 437 text as its bytes.
    void setTextEncoding(TextEncoding encoding);

    // Waits for the oldest key and returns its key text: one character, or a zero byte and a scan
    // code. Brings the screen up to date before it waits (a key already typed is returned at once,
    // and the screen goes out at the next real wait or the hand-back). Throws InputExhausted at
    // the end of a redirected standard input and EndingSignal when an ending signal arrives.
    std::string readKey();

    // Brings the terminal up to date with the model (a no-op when nothing changed).
    void flush();
    // Restores the terminal as it was found; safe to call more than once. Later drawing only
    // updates the model.
    void handBack();

    const ConsoleModel& model() const { return model_; }
    // Headless consoles only: key texts for readKey to return, in order (a zero byte takes the
    // byte after it as its scan code); when they run out readKey throws InputExhausted.
    void queueKeys(std::string_view keyTexts);

private:
    void takeOver();
    void present();
    void afterPrint();
    void writeTranscript();
    void suspend();
    void resume();

    ConsoleModel model_;
    bool headless_ = false;
    bool takenOver_ = false;
    bool handedBack_ = false;
    std::string queuedKeys_;
    // Plain text for a standard output that is not a terminal (or one that curses cannot drive).
    bool plainText_ = false;
    bool plainTextToTerminal_ = false;
    std::string transcript_;
    std::unique_ptr<TerminalPresenter> terminal_;
    std::unique_ptr<RawTerminalMode> rawMode_;
    std::unique_ptr<Keyboard> keyboard_;
};

}  // namespace keldo
