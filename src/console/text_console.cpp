#include "console/text_console.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/run_error.h"
#include "console/cp437.h"
#include "console/host_signals.h"
#include "console/keyboard.h"
#include "console/terminal_presenter.h"

namespace keldo {

namespace {

// Plain text is sent on at the key waits, and sooner once this much has gathered, so that a long
// scripted run does not hold its whole screen text in memory.
constexpr std::size_t transcriptChunk = 4096;

}  // namespace

TextConsole::TextConsole() = default;
TextConsole::TextConsole(HeadlessConsole) : headless_(true) {}
TextConsole::~TextConsole() { handBack(); }

void TextConsole::takeOver() {
    if (headless_ || takenOver_) return;
    takenOver_ = true;
    const bool inputTerminal = ::isatty(STDIN_FILENO) == 1;
    const bool outputTerminal = ::isatty(STDOUT_FILENO) == 1;
    if (outputTerminal) terminal_ = TerminalPresenter::takeOver(STDOUT_FILENO, inputTerminal);
    if (!terminal_) {
        plainText_ = true;
        plainTextToTerminal_ = outputTerminal;
        model_.copyPrintedTextTo(&transcript_);
        if (inputTerminal) {
            rawMode_ = std::make_unique<RawTerminalMode>(STDIN_FILENO);
            setCrashRestore(STDIN_FILENO, {}, &rawMode_->found());
        }
    }
    keyboard_ = std::make_unique<Keyboard>(STDIN_FILENO, inputTerminal, localeIsUtf8());
}

void TextConsole::setColours(int foreground, int background) {
    takeOver();
    model_.setColours(foreground, background);
}

void TextConsole::clearScreen() {
    takeOver();
    model_.clearScreen();
}

void TextConsole::clearViewport() {
    takeOver();
    model_.clearViewport();
}

void TextConsole::setViewport(int top, int bottom) {
    takeOver();
    model_.setViewport(top, bottom);
}

void TextConsole::moveCursor(int row) {
    takeOver();
    model_.moveCursor(row);
}

void TextConsole::moveCursor(int row, int column) {
    takeOver();
    model_.moveCursor(row, column);
}

void TextConsole::printText(std::string_view text) {
    takeOver();
    model_.printText(text);
    afterPrint();
}

void TextConsole::printLine(std::string_view text) {
    takeOver();
    model_.printLine(text);
    afterPrint();
}

void TextConsole::printInteger(std::int16_t value) {
    takeOver();
    model_.printInteger(value);
    afterPrint();
}

void TextConsole::setTextEncoding(TextEncoding encoding) { model_.setTextEncoding(encoding); }

void TextConsole::afterPrint() {
    if (plainText_ && transcript_.size() >= transcriptChunk) writeTranscript();
}

std::string TextConsole::readKey() {
    if (headless_) {
        if (queuedKeys_.empty()) throw InputExhausted{};
        std::size_t length = queuedKeys_[0] == '\0' && queuedKeys_.size() > 1 ? 2 : 1;
        std::string key = queuedKeys_.substr(0, length);
        queuedKeys_.erase(0, length);
        return key;
    }
    takeOver();
    // Keys already typed are taken without bringing the screen up to date first: the screen is
    // sent once the program really waits.
    bool upToDate = false;
    for (;;) {
        if (std::string key = keyboard_->takeKey(); !key.empty()) return key;
        const bool sequenceOpen = keyboard_->waitingForMore();
        const int timeoutMs = sequenceOpen ? escapeSilenceMs : upToDate ? -1 : 0;
        switch (waitForWakening(keyboard_->fd(), timeoutMs)) {
        case Wakening::input:
            keyboard_->readAvailable();
            break;
        case Wakening::timeout:
            if (sequenceOpen) {
                keyboard_->silence();
            } else {
                present();
                upToDate = true;
            }
            break;
        case Wakening::suspend:
            suspend();
            upToDate = false;
            break;
        case Wakening::resume:
            resume();
            upToDate = false;
            break;
        case Wakening::resize:
            if (terminal_ && !handedBack_) terminal_->resize(model_);
            break;
        }
    }
}

void TextConsole::present() {
    if (terminal_) {
        terminal_->present(model_);
    } else if (plainText_) {
        if (model_.takeBells() > 0 && plainTextToTerminal_) transcript_ += '\a';
        writeTranscript();
    }
}

void TextConsole::writeTranscript() {
    if (plainTextToTerminal_ && (model_.textEncoding() == TextEncoding::cp437 || !localeIsUtf8())) {
        // A terminal that curses cannot drive may still act on the C1 control bytes 80h-9Fh,
        // which a word's CP437 letters include, and so may one whose locale is not UTF-8 on the
        // bytes of UTF-8 text: they go out as '?'. UTF-8 text to a UTF-8 terminal holds none
        // that act.
        for (char& byte : transcript_) {
            const auto code = static_cast<unsigned char>(byte);
            if (code >= 0x80 && code <= 0x9F) byte = '?';
        }
    }
    std::string_view bytes = transcript_;
    while (!bytes.empty()) {
        ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd writable{STDOUT_FILENO, POLLOUT, 0};
            ::poll(&writable, 1, -1);
            continue;
        }
        if (written <= 0) {
            const int failure = errno;
            transcript_.clear();
            fatalError(failure == ENOSPC ? error::diskFull : error::deviceIoError);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    transcript_.clear();
}

void TextConsole::suspend() {
    if (handedBack_) {
        stopProcess();
        return;
    }
    if (terminal_) terminal_->handBack();
    if (rawMode_) rawMode_->restore();
    stopProcess();
    resume();
}

void TextConsole::resume() {
    if (handedBack_) return;
    if (terminal_) terminal_->resume(model_);
    if (rawMode_) rawMode_->apply();
}

void TextConsole::flush() {
    if (headless_) return;
    takeOver();
    present();
}

void TextConsole::handBack() {
    if (headless_ || !takenOver_ || handedBack_) return;
    handedBack_ = true;
    try {
        present();
    } catch (const RunError&) {
        // Standard output is gone: nothing more can reach it.
    }
    if (terminal_) terminal_->handBack();
    if (rawMode_) {
        rawMode_->restore();
        clearCrashRestore();
    }
    plainText_ = false;
    model_.copyPrintedTextTo(nullptr);
}

void TextConsole::queueKeys(std::string_view keyTexts) { queuedKeys_ += keyTexts; }

}  // namespace keldo
