// The program's one screen and keyboard. Drawing goes to the cell model; the model reaches the
// user through the terminal presenter, or as plain text when standard output is not a terminal.
// The terminal is taken over at the first operation, not before, and handed back on every end.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "console/console_model.h"

namespace keldo {

class TerminalPresenter;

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

    // Waits for the oldest key and returns its key text: one character, or a zero byte and a scan
    // code. Brings the screen up to date first. Throws InputExhausted at the end of a redirected
    // standard input and EndingSignal when an ending signal arrives during the wait.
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

    ConsoleModel model_;
    bool headless_ = false;
    std::string queuedKeys_;
    std::unique_ptr<TerminalPresenter> terminal_;
};

}  // namespace keldo
