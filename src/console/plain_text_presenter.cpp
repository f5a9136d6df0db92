#include "console/plain_text_presenter.h"

#include "base/run_error.h"
#include "base/system_calls.h"
#include "console/cp437.h"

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
      keyboard_(STDIN_FILENO, terminal.inputIsTerminal(), localeIsUtf8()) {
    terminal_.setRawKeys(true);
}

void PlainTextPresenter::printed(std::string_view text) {
    if (handedBack_) return;
    for (char glyph : text) {
        if (glyph == ConsoleModel::printedLineEnd) {
            text_ += "\r\n";
        } else {
            text_ += plainTextByte(static_cast<std::uint8_t>(glyph), toTerminal_);
        }
    }
    if (text_.size() >= sendChunk) send();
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
