#include "console/linux/plain_text_presenter.h"

#include "base/ending_signal.h"
#include "base/run_error.h"
#include "base/system_calls.h"
#include "console/cp437.h"
#include "console/utf8_text.h"

namespace keldo {

namespace {

// The text is sent on at the key waits, and sooner once this much has gathered, so that a long
// scripted run does not hold its whole screen text in memory.
constexpr std::size_t sendChunk = 4096;

// Row `row` of `screen` as the model's printed text in `encoding` would hold it, its blanks at the
// end left out.
std::string printedFormOf(const ScreenCells& screen, int row, TextEncoding encoding) {
    std::string text;
    const Cell* cells = screen.data() + (row - 1) * screenColumns;
    for (int column = 0; column < screenColumns; ++column) {
        const Cell& cell = cells[column];
        if (encoding != TextEncoding::utf8) {
            text.push_back(static_cast<char>(cell.code));
        } else if (cell.width == 0) {
            continue;
        } else if (cell.character == 0) {
            appendUtf8(text, cp437Glyph(cell.code));
        } else {
            appendUtf8(text, cell.character);
            for (const char32_t mark : cell.marks) {
                if (mark != 0) appendUtf8(text, mark);
            }
        }
    }
    const std::size_t end = text.find_last_not_of(' ');
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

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
    if (toTerminal_ && !text.empty()) {
        endedLine_ = endedLine_ || text.find(ConsoleModel::printedLineEnd) != std::string_view::npos;
        lineOpen_ = text.back() != ConsoleModel::printedLineEnd;
        encoding_ = encoding;
    }
    if (encoding == TextEncoding::utf8) {
        printedUtf8(text);
    } else {
        // A terminal in a UTF-8 locale would take the bytes beyond ASCII for broken UTF-8: it
        // gets their glyphs. Anything else gets the bytes, as a file written on DOS would.
        const bool glyphs = toTerminal_ && utf8Locale_;
        // The bytes that go as they are, most of them, are appended a run at a time.
        const auto asItIs = [&](std::uint8_t code) {
            return code >= 0x20 && code != 0x7F && (code < 0x80 || (!glyphs && (!toTerminal_ || code > 0x9F)));
        };
        while (!text.empty()) {
            std::size_t run = 0;
            while (run < text.size() && asItIs(static_cast<std::uint8_t>(text[run]))) ++run;
            text_.append(text.substr(0, run));
            if (run == text.size()) break;
            const auto code = static_cast<std::uint8_t>(text[run]);
            if (text[run] == ConsoleModel::printedLineEnd) {
                text_ += "\r\n";
            } else if (glyphs && code >= 0x80) {
                appendUtf8(text_, cp437Glyph(code));
            } else {
                text_ += plainTextByte(code, toTerminal_);
            }
            text.remove_prefix(run + 1);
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

void PlainTextPresenter::show(const ScreenUpdate& update) {
    if (handedBack_) return;
    if (toTerminal_) {
        // A terminal scrolls away what stood above the text just printed, the key help under
        // the pages too: it follows each page again. A file keeps the screens as printed.
        if (endedLine_) repeatFixedRows(update.screen, update.viewportBottom);
        endedLine_ = false;
        // Each bell printed rings, after the text (a bell moves no cursor); a file gets none.
        text_.append(static_cast<std::size_t>(update.bells), '\a');
    }
    send();
}

void PlainTextPresenter::repeatFixedRows(const ScreenCells& screen, int viewportBottom) {
    std::string rows;
    for (int row = viewportBottom + 1; row <= screenRows; ++row) {
        const std::string line = printedFormOf(screen, row, encoding_);
        if (line.empty()) continue;
        rows += line;
        rows += ConsoleModel::printedLineEnd;
    }
    if (rows.empty()) return;
    if (lineOpen_) rows.insert(rows.begin(), ConsoleModel::printedLineEnd);
    printed(rows, encoding_);
}

void PlainTextPresenter::send() {
    if (readerGone_) {
        text_.clear();
        return;
    }
    std::string_view left = text_;
    int failure;
    try {
        failure = writeAllGivingWay(outputFd_, left);
    } catch (const EndingSignal&) {
        text_.erase(0, text_.size() - left.size());
        throw;
    }
    text_.clear();
    // A pipe whose reader has gone (`keldo | head -1`): the screen text has nowhere to go, but the
    // run goes on and the aliases sent still reach the output file. The text that finds no room
    // once the run is ending is dropped.
    if (failure == EPIPE) readerGone_ = true;
    if (failure == EPIPE || failure == EAGAIN) return;
    if (failure == ENOSPC) fatalError(error::diskFull, "standard output: " + systemReason(failure) + "; free some space");
    if (failure != 0) fatalError(error::deviceIoError, "standard output: " + systemReason(failure));
}

KeyWait PlainTextPresenter::readKey(bool shown) { return waitForKey(keyboard_, *this, shown); }

void PlainTextPresenter::suspend() {
    if (!handedBack_) terminal_.setRawKeys(false);
}

void PlainTextPresenter::resume() {
    if (!handedBack_) terminal_.setRawKeys(true);
}

void PlainTextPresenter::handBack() {
    if (handedBack_) return;
    handedBack_ = true;
    text_.clear();
    // What the terminal shows next (the line after Esc, the shell's prompt) starts a line of its
    // own, not the end of the line the run left open; a file keeps the text as printed. Best done:
    // a terminal that takes nothing more has nothing to show it on.
    if (toTerminal_ && lineOpen_ && !readerGone_) static_cast<void>(writeAll(outputFd_, "\r\n"));
    terminal_.setRawKeys(false);
}

}  // namespace keldo
