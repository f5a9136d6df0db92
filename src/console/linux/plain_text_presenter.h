// The console as plain text, for a standard output that is not a terminal or is one that curses
// cannot drive (TERM unset or unknown, or one without cursor moves such as dumb): the printed text
// as it is printed, every line end as CR LF, with no screen and no cursor moves. On a terminal,
// which scrolls the text away, the rows that stand still below the viewport (the key help) follow
// each update whose text scrolled; a file or a pipe gets the printed text alone. Keys come from
// standard input, in raw mode when it is a terminal.
#pragma once

#include <unistd.h>

#include <string>
#include <string_view>

#include "console/linux/keyboard.h"
#include "console/presenter.h"
#include "console/linux/terminal_modes.h"

namespace keldo {

class PlainTextPresenter final : public Presenter {
public:
    // Writes to `outputFd` (standard output, unless a test says otherwise); sets raw keys on
    // `terminal`'s input terminal until the hand-back.
    explicit PlainTextPresenter(TerminalModes& terminal, int outputFd = STDOUT_FILENO);
    ~PlainTextPresenter() override { handBack(); }

    // Gathers the text, and sends it on once enough has gathered. UTF-8 text goes as it is, to a
    // terminal whose locale is not UTF-8 with '?' for each character beyond ASCII. Code page 437
    // text goes as its bytes, to a terminal whose locale is UTF-8 as the glyphs of those beyond
    // ASCII.
    void printed(std::string_view text, TextEncoding encoding) override;
    // Sends the text gathered and, when standard output is a terminal, the rows below the viewport
    // on lines of their own when that text ended a line, and a bell for each bell printed; the
    // cells are not its to show otherwise. Raises error::diskFull or error::deviceIoError when
    // standard output fails.
    void show(const ScreenUpdate& update) override;
    bool drawsCells() const override { return false; }
    KeyWait readKey(bool shown) override;
    void suspend() override;
    void resume() override;
    // On a terminal, ends the line the text left open with CR LF.
    void handBack() override;

private:
    void printedUtf8(std::string_view text);
    // Prints the rows of `screen` below `viewportBottom` that hold more than blanks, each a line of
    // its own.
    void repeatFixedRows(const ScreenCells& screen, int viewportBottom);
    void send();

    TerminalModes& terminal_;
    int outputFd_;
    bool toTerminal_;
    bool utf8Locale_;
    Keyboard keyboard_;
    bool handedBack_ = false;
    // Standard output is a pipe whose reader has gone: nothing more is sent.
    bool readerGone_ = false;
    std::string text_;
    // On a terminal: whether the text printed since the last update ended a line (and so
    // scrolled), whether the last line printed is still open, and the text's encoding.
    bool endedLine_ = false;
    bool lineOpen_ = false;
    TextEncoding encoding_ = TextEncoding::cp437;
};

}  // namespace keldo
