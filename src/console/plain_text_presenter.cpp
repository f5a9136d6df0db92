#include "console/plain_text_presenter.h"

#include "base/run_error.h"
#include "base/system_calls.h"
#include "console/cp437.h"
#include "console/utf8_text.h"

namespace keldo {

namespace {

// The text is sent on at the key waits, and sooner once this much has gathered, so that a long
// scripted run does not hold its whole screen text in memory.
constexpr std::size_t sendChunk = 4096;

}  // namespace

PlainTextPresenter::PlainTextPresenter(TerminalModes& terminal, int outputFd)
    : terminal_(terminal),
      outputFd_(outputFd),
      toTerminal_(::isatty(outputFd) == 1),
      utf8Locale_(localeIsUtf8()),
      keyboard_(STDIN_FILENO, terminal.inputIsTerminal(), utf8Locale_) {
    terminal_.setRawKeys(true);
}

void PlainTextPresenter::printed(std::string_view text, TextEncoding encoding) {
    if (handedBack_) return;
    if (encoding == TextEncoding::utf8) {
        printedUtf8(text);
    } else {
        for (char glyph : text) {
            if (glyph == ConsoleModel::printedLineEnd) {
                text_ += "\r\n";
            } else {
                text_ += plainTextByte(static_cast<std::uint8_t>(glyph), toTerminal_);
            }
        }
    }
    if (text_.size() >= sendChunk) send();
}

void PlainTextPresenter::printedUtf8(std::string_view text) {
    // The model's UTF-8 text holds no control character; only a terminal that would take its
    // bytes for another character set gets something else: '?' for each character beyond ASCII.
    const bool asIs = !toTerminal_ || utf8Locale_;
    while (!text.empty()) {
        if (text[0] == ConsoleModel::printedLineEnd) {
            text_ += "\r\n";
            text.remove_prefix(1);
            continue;
        }
        const Utf8Step step = nextUtf8Step(text);
        if (asIs || step.kind == Utf8Step::Kind::byte) {
            text_.append(text.substr(0, step.length));
        } else if (step.width > 0) {
            text_ += '?';
        }
        text.remove_prefix(step.length);
    }
}

void PlainTextPresenter::present(ConsoleModel& model) {
    if (handedBack_) return;
    if (model.takeBells() > 0 && toTerminal_) text_ += '\a';
    send();
}

void PlainTextPresenter::send() {
    const int failure = writeAll(outputFd_, text_);
    text_.clear();
    if (failure != 0) fatalError(failure == ENOSPC ? error::diskFull : error::deviceIoError);
}

std::string PlainTextPresenter::readKey(ConsoleModel& model) { return waitForKey(keyboard_, *this, model); }

void PlainTextPresenter::suspend() {
    if (!handedBack_) terminal_.setRawKeys(false);
}

void PlainTextPresenter::resume(ConsoleModel& model) {
    static_cast<void>(model);
    if (!handedBack_) terminal_.setRawKeys(true);
}

void PlainTextPresenter::handBack() {
    if (handedBack_) return;
    handedBack_ = true;
    text_.clear();
    terminal_.setRawKeys(false);
}

}  // namespace keldo
