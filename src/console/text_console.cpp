#include "console/text_console.h"

#include "main/run_error.h"

namespace keldo {

class TerminalPresenter {};

TextConsole::TextConsole() = default;
TextConsole::TextConsole(HeadlessConsole) : headless_(true) {}
TextConsole::~TextConsole() { handBack(); }

void TextConsole::takeOver() {}
void TextConsole::setColours(int foreground, int background) { model_.setColours(foreground, background); }
void TextConsole::clearScreen() { model_.clearScreen(); }
void TextConsole::clearViewport() { model_.clearViewport(); }
void TextConsole::setViewport(int top, int bottom) { model_.setViewport(top, bottom); }
void TextConsole::moveCursor(int row) { model_.moveCursor(row); }
void TextConsole::moveCursor(int row, int column) { model_.moveCursor(row, column); }
void TextConsole::printText(std::string_view text) { model_.printText(text); }
void TextConsole::printLine(std::string_view text) { model_.printLine(text); }
void TextConsole::printInteger(std::int16_t value) { model_.printInteger(value); }

std::string TextConsole::readKey() {
    if (queuedKeys_.empty()) throw InputExhausted{};
    std::size_t length = queuedKeys_[0] == '\0' && queuedKeys_.size() > 1 ? 2 : 1;
    std::string key = queuedKeys_.substr(0, length);
    queuedKeys_.erase(0, length);
    return key;
}

void TextConsole::flush() {}
void TextConsole::handBack() {}
void TextConsole::queueKeys(std::string_view keyTexts) { queuedKeys_ += keyTexts; }

}  // namespace keldo
