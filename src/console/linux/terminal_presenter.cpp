#include "console/linux/terminal_presenter.h"

#include <sys/ioctl.h>
#include <wchar.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "base/ending_signal.h"
#include "base/system_calls.h"
#include "console/colour_map.h"
#include "console/cp437.h"
#include "console/linux/curses_calls.h"
#include "console/linux/host_signals.h"

namespace keldo {

namespace {

// xterm's Meta key sends Esc before the key once this mode is on; its setting is saved and put
// back, so whatever the user had returns.
constexpr char metaSendsEscapeOn[] = "\033[?1036s\033[?1036h";
constexpr char metaSendsEscapeBack[] = "\033[?1036r";

bool available(const char* capability) { return capability != nullptr && capability != reinterpret_cast<char*>(-1); }

std::string capability(const CursesCalls& curses, const char* name) {
    const char* value = curses.tigetstr(name);
    return available(value) ? std::string(value) : std::string();
}

// The xterm family knows the Meta mode; other terminals (the Linux console, screen, tmux) send
// Esc for Alt anyway, and might take the sequence for something else.
bool speaksMetaMode(const char* term) { return std::strncmp(term, "xterm", 5) == 0; }

// The ACS_ macros read the line glyphs from `acs_map`: here the table's, the library's own.
chtype lineGlyph(LineGlyph glyph, const chtype* acs_map) {
    switch (glyph) {
    case LineGlyph::block: return ACS_BLOCK;
    case LineGlyph::board: return ACS_BOARD;
    case LineGlyph::checkerBoard: return ACS_CKBOARD;
    case LineGlyph::scanLine1: return ACS_S1;
    case LineGlyph::scanLine9: return ACS_S9;
    case LineGlyph::horizontal: return ACS_HLINE;
    case LineGlyph::vertical: return ACS_VLINE;
    case LineGlyph::upperLeft: return ACS_ULCORNER;
    case LineGlyph::upperRight: return ACS_URCORNER;
    case LineGlyph::lowerLeft: return ACS_LLCORNER;
    case LineGlyph::lowerRight: return ACS_LRCORNER;
    case LineGlyph::teeLeft: return ACS_LTEE;
    case LineGlyph::teeRight: return ACS_RTEE;
    case LineGlyph::teeTop: return ACS_TTEE;
    case LineGlyph::teeBottom: return ACS_BTEE;
    case LineGlyph::cross: return ACS_PLUS;
    case LineGlyph::none: break;
    }
    return '?';
}

}  // namespace

struct TerminalPresenter::State {
    // Set before anything else is: a state without it has no screen.
    const CursesCalls* curses = nullptr;
    int fd = -1;
    bool keysFromTerminal = true;
    FILE* output = nullptr;
    FILE* input = nullptr;
    SCREEN* screen = nullptr;
    bool utf8 = false;
    bool metaMode = false;
    ColourDepth depth = ColourDepth::none;
    VideoAttributes offered;
    // The pairs of `depth`, by pair number, and whether each is defined yet: a pair is defined
    // when a cell first needs it, since curses spends thousands of instructions on each and a
    // screen shows a handful.
    std::vector<PairColours> pairs;
    std::vector<bool> pairDefined;
    bool active = false;
    bool tooSmall = false;
    // The notice stands on the terminal: until the next update anew, no other needs to draw it.
    bool noticeShown = false;
    std::string restoreBytes;

    // The reading end of the pipe that curses writes to (routeThroughPipe); -1 while curses
    // writes to the terminal itself.
    int pipeRead = -1;

    ~State() {
        if (screen != nullptr) curses->delscreen(screen);
        if (output != nullptr) std::fclose(output);
        if (input != nullptr) std::fclose(input);
        if (pipeRead >= 0) ::close(pipeRead);
    }

    // curses writes in a loop of its own that waits while the terminal takes no more, with the
    // ending signals held back. Its output goes to a pipe instead, which sendOut empties to the
    // terminal after every curses call that writes, waiting there as every other write of the
    // run does: giving way to an ending signal. The pipe has room for many whole updates, so
    // curses never waits on it. Where no such pipe can be had, curses writes to the terminal.
    void routeThroughPipe() {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) return;
        constexpr int room = 1 << 20;
        if (::fcntl(ends[1], F_SETPIPE_SZ, room) < room || ::dup3(ends[1], ::fileno(output), O_CLOEXEC) < 0) {
            ::close(ends[0]);
            ::close(ends[1]);
            return;
        }
        ::close(ends[1]);
        ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
        pipeRead = ends[0];
    }

    void sendOut() const {
        if (pipeRead < 0) return;
        char buffer[16384];
        for (;;) {
            const ssize_t got = ::read(pipeRead, buffer, sizeof buffer);
            if (got <= 0) return;
            // A terminal that is gone takes nothing more; its hang-up ends the run at the next wait.
            std::string_view bytes(buffer, static_cast<std::size_t>(got));
            writeAllGivingWay(fd, bytes);
        }
    }

    // Straight to the terminal: curses' putp would go through the C library's stdout instead.
    // A terminal that takes no more is left as it is.
    void writeDirect(std::string_view bytes) const { writeAllGivingWay(fd, bytes); }

    // Takes the size from the terminal itself: curses was told not to handle SIGWINCH.
    void takeSize() {
        winsize size{};
        if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 &&
            (size.ws_row != *curses->LINES || size.ws_col != *curses->COLS)) {
            curses->resize_term(size.ws_row, size.ws_col);
        }
        tooSmall = *curses->LINES < screenRows || *curses->COLS < screenColumns;
    }

    void putCell(int row, int column, const Cell& cell) {
        CellLook look = cellLook(cell.colour, depth, offered);
        attr_t attributes = A_NORMAL;
        if (look.bold) attributes |= A_BOLD;
        if (look.blink) attributes |= A_BLINK;
        if (look.reverse) attributes |= A_REVERSE;
        if (look.underline) attributes |= A_UNDERLINE;
        const auto pair = static_cast<short>(look.pair);
        if (pair > 0 && static_cast<std::size_t>(pair) < pairDefined.size() && !pairDefined[static_cast<std::size_t>(pair)]) {
            const PairColours& colours = pairs[static_cast<std::size_t>(pair)];
            curses->init_pair(pair, static_cast<short>(colours.foreground), static_cast<short>(colours.background));
            pairDefined[static_cast<std::size_t>(pair)] = true;
        }
        // The add-string forms copy cells without moving the cursor, so the bottom-right cell is
        // as writable as any, and nothing is taken for a control code.
        if (!utf8) {
            putNarrow(row, column, narrowGlyphOf(cell), attributes, pair);
            // A wide character shown without Unicode: '?' and a blank, in the cells it covers.
            if (cell.width == 2) putNarrow(row, column + 1, {' ', LineGlyph::none}, attributes, pair);
            return;
        }
        wchar_t glyph[2 + marksPerCell] = {};
        if (cell.character == 0) {
            glyph[0] = static_cast<wchar_t>(cp437Glyph(cell.code));
        } else if (::wcwidth(static_cast<wchar_t>(cell.character)) == cell.width) {
            glyph[0] = static_cast<wchar_t>(cell.character);
        } else {
            // The terminal library would give the character another width than the cell model
            // did, and so place every later cell of the row elsewhere: U+FFFD in its cells instead.
            putWide(row, column, L"\uFFFD", attributes, pair);
            if (cell.width == 2) putWide(row, column + 1, L" ", attributes, pair);
            return;
        }
        std::size_t marks = 1;
        for (char32_t mark : cell.marks) {
            if (mark != 0 && ::wcwidth(static_cast<wchar_t>(mark)) == 0) glyph[marks++] = static_cast<wchar_t>(mark);
        }
        putWide(row, column, glyph, attributes, pair);
    }

    static NarrowGlyph narrowGlyphOf(const Cell& cell) {
        if (cell.character == 0) return cp437NarrowGlyph(cell.code);
        const int code = cp437CodeOf(cell.character);
        return code >= 0 ? cp437NarrowGlyph(static_cast<std::uint8_t>(code)) : NarrowGlyph{'?', LineGlyph::none};
    }

    void putNarrow(int row, int column, NarrowGlyph glyph, attr_t attributes, short pair) const {
        chtype styled = glyph.line != LineGlyph::none ? lineGlyph(glyph.line, curses->acs_map)
                                                      : static_cast<chtype>(static_cast<unsigned char>(glyph.ascii));
        styled |= attributes | static_cast<chtype>(COLOR_PAIR(pair));
        WINDOW* const window = *curses->stdscr;
        if (curses->wmove(window, row, column) != ERR) curses->waddchnstr(window, &styled, 1);
    }

    // `glyph`: a character and its combining marks, ended by L'\0'.
    void putWide(int row, int column, const wchar_t* glyph, attr_t attributes, short pair) const {
        cchar_t styled;
        curses->setcchar(&styled, glyph, attributes, pair, nullptr);
        WINDOW* const window = *curses->stdscr;
        if (curses->wmove(window, row, column) != ERR) curses->wadd_wchnstr(window, &styled, 1);
    }

    // The notice, its words wrapped to the terminal's width (a word wider than that is cut), on
    // as many rows as it takes and the terminal has.
    void showSizeNotice() {
        // Ctrl-C is a key while the run has the terminal, so the way out is said as well.
        const int rows = *curses->LINES;
        const int columns = *curses->COLS;
        char notice[128];
        std::snprintf(notice, sizeof notice,
                      "KELDO needs an 80x25 terminal, this one is %dx%d: make it larger, or press Esc to leave", columns,
                      rows);
        WINDOW* const window = *curses->stdscr;
        curses->wattrset(window, A_NORMAL);
        curses->werase(window);
        const std::size_t width = static_cast<std::size_t>(std::max(columns, 1));
        std::string_view rest = notice;
        for (int row = 0; row < rows && !rest.empty(); ++row) {
            std::size_t length = std::min(rest.size(), width);
            if (length < rest.size()) {
                const std::size_t blank = rest.substr(0, width + 1).rfind(' ');
                if (blank != std::string_view::npos && blank > 0) length = blank;
            }
            if (curses->wmove(window, row, 0) != ERR) curses->waddnstr(window, rest.data(), static_cast<int>(length));
            rest.remove_prefix(length);
            while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        }
        noticeShown = true;
    }
};

TerminalPresenter::TerminalPresenter(std::unique_ptr<State> state, bool keysFromTerminal)
    : state_(std::move(state)), keyboard_(STDIN_FILENO, keysFromTerminal, localeIsUtf8()) {}

TerminalPresenter::~TerminalPresenter() { handBack(); }

namespace {

// A curses screen on the terminal `outputFd`, set up for the console; empty when curses cannot
// drive it, or cannot be had.
std::unique_ptr<TerminalPresenter::State> openScreen(int outputFd, bool keysFromTerminal) {
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0') return nullptr;
    const CursesCalls* const calls = cursesCalls();
    if (calls == nullptr) return nullptr;
    const CursesCalls& curses = *calls;

    auto state = std::make_unique<TerminalPresenter::State>();
    state->curses = calls;
    state->fd = outputFd;
    state->keysFromTerminal = keysFromTerminal;
    int outputCopy = ::dup(outputFd);
    int inputCopy = ::dup(outputFd);
    state->output = outputCopy >= 0 ? ::fdopen(outputCopy, "w") : nullptr;
    state->input = inputCopy >= 0 ? ::fdopen(inputCopy, "r") : nullptr;
    if (state->output == nullptr || state->input == nullptr) {
        if (state->output == nullptr && outputCopy >= 0) ::close(outputCopy);
        if (state->input == nullptr && inputCopy >= 0) ::close(inputCopy);
        return nullptr;
    }

    // A terminal that the terminfo database does not know is turned away before newterm, which
    // would leave memory behind for it.
    {
        TERMINAL* current = *curses.cur_term;
        int found = 0;
        if (curses.setupterm(term, outputFd, &found) != OK) return nullptr;
        TERMINAL* probe = *curses.cur_term;
        curses.set_curterm(current);
        curses.del_curterm(probe);
    }

    // The size comes from the terminal, not from LINES and COLUMNS left in the environment (and
    // the environment is left alone).
    curses.use_env(FALSE);
    curses.use_tioctl(TRUE);
    state->screen = curses.newterm(term, state->output, state->input);
    if (state->screen == nullptr) return nullptr;
    curses.set_term(state->screen);
    if (!available(curses.tigetstr("cup"))) {
        curses.endwin();
        return nullptr;
    }

    if (keysFromTerminal) {
        curses.raw();
    } else {
        curses.cbreak();
    }
    curses.noecho();
    curses.nonl();
    // Keys are read by the console itself; curses must not look at the input for type-ahead
    // (it would break off an update half-way).
    curses.typeahead(-1);
    WINDOW* const window = *curses.stdscr;
    curses.intrflush(window, FALSE);
    curses.leaveok(window, TRUE);
    curses.scrollok(window, FALSE);
    curses.curs_set(0);

    state->utf8 = localeIsUtf8();
    const attr_t attributes = curses.termattrs();
    state->offered = {.reverse = (attributes & A_REVERSE) != 0,
                      .bold = (attributes & A_BOLD) != 0,
                      .underline = (attributes & A_UNDERLINE) != 0,
                      .blink = (attributes & A_BLINK) != 0};
    // NO_COLOR, set and not empty, asks every program for output without colours.
    const char* noColour = std::getenv("NO_COLOR");
    const bool colours = noColour == nullptr || *noColour == '\0';
    if (colours && curses.has_colors() && curses.start_color() == OK) {
        state->depth = colourDepthFor(true, *curses.COLORS, *curses.COLOR_PAIRS);
        PairColours zero = defaultPairColours(state->depth);
        curses.assume_default_colors(zero.foreground, zero.background);
        for (const PairColours& pair : colourPairs(state->depth)) {
            const auto number = static_cast<std::size_t>(pair.pair);
            if (number >= state->pairs.size()) state->pairs.resize(number + 1);
            state->pairs[number] = pair;
        }
        state->pairDefined.assign(state->pairs.size(), false);
    }

    state->metaMode = speaksMetaMode(term);
    if (state->metaMode) state->writeDirect(metaSendsEscapeOn);

    // What a crash writes, as the hand-back would: plain attributes, the cursor, the Meta mode,
    // the normal screen. The terminal's modes are TerminalModes' to put back.
    state->restoreBytes = capability(curses, "sgr0") +
                          (state->depth != ColourDepth::none ? capability(curses, "op") : "") +
                          capability(curses, "cnorm") + (state->metaMode ? metaSendsEscapeBack : "") +
                          capability(curses, "rmcup");
    state->routeThroughPipe();
    state->active = true;
    setCrashRestoreBytes(outputFd, state->restoreBytes);
    state->takeSize();
    return state;
}

}  // namespace

std::unique_ptr<TerminalPresenter> TerminalPresenter::takeOver(bool keysFromTerminal) {
    std::unique_ptr<State> state = openScreen(STDOUT_FILENO, keysFromTerminal);
    if (!state) return nullptr;
    return std::unique_ptr<TerminalPresenter>(new TerminalPresenter(std::move(state), keysFromTerminal));
}

KeyWait TerminalPresenter::readKey(bool shown) {
    for (;;) {
        KeyWait wait = waitForKey(keyboard_, *this, shown);
        // While the notice that the terminal is too small stands in place of the screen, the user
        // cannot see what a key would do: only Esc acts (the run leaves in order), every other
        // key is dropped with the bell.
        if (wait.end != KeyWait::End::key || handedBack_ || !state_->active || !state_->tooSmall || wait.key == "\x1b") {
            return wait;
        }
        const CursesCalls& curses = *state_->curses;
        curses.set_term(state_->screen);
        curses.beep();
        state_->sendOut();
    }
}

void TerminalPresenter::show(const ScreenUpdate& update) {
    State& s = *state_;
    if (!s.active) return;
    const CursesCalls& curses = *s.curses;
    curses.set_term(s.screen);
    if (update.anew) {
        // The terminal's screen is cleared and drawn whole at the next refresh, whatever curses
        // took to be on it; beyond the console's 80 x 25 nothing is left of what stood there (the
        // size notice on a wider terminal).
        curses.clearok(*curses.curscr, TRUE);
        curses.werase(*curses.stdscr);
        s.noticeShown = false;
    }
    if (s.tooSmall) {
        if (!s.noticeShown) s.showSizeNotice();
    } else {
        for (const ChangedCells& run : update.changes) {
            const int row = run.row - 1;
            for (std::size_t k = 0; k < run.cells.size(); ++k) {
                const int column = run.column - 1 + static_cast<int>(k);
                // The right half of a wide character is drawn with its left half.
                if (run.cells[k].width == 0 && column > 0) continue;
                s.putCell(row, column, run.cells[k]);
            }
        }
    }
    curses.wnoutrefresh(*curses.stdscr);
    curses.doupdate();
    // Each bell rings: a list's words may hold several on one page.
    for (int rung = 0; rung < update.bells; ++rung) curses.beep();
    s.sendOut();
}

void TerminalPresenter::suspend() {
    State& s = *state_;
    if (!s.active) return;
    s.curses->set_term(s.screen);
    s.curses->endwin();
    s.sendOut();
    if (s.metaMode) s.writeDirect(metaSendsEscapeBack);
    s.active = false;
    clearCrashRestoreBytes();
}

void TerminalPresenter::handBack() {
    suspend();
    handedBack_ = true;
}

void TerminalPresenter::resume() {
    if (handedBack_) return;
    if (!state_->active) {
        // A fresh screen rather than curses' own resumption, which would reset the terminal's
        // palette ("oc") and so undo colours the user set.
        const int fd = state_->fd;
        const bool keysFromTerminal = state_->keysFromTerminal;
        state_.reset();
        state_ = openScreen(fd, keysFromTerminal);
        if (!state_) {
            state_ = std::make_unique<State>();
            return;
        }
    } else {
        // Someone else may have changed the terminal's modes while the process was stopped.
        state_->curses->set_term(state_->screen);
        state_->curses->reset_prog_mode();
        state_->takeSize();
    }
}

void TerminalPresenter::resize() {
    State& s = *state_;
    if (!s.active) return;
    s.curses->set_term(s.screen);
    s.takeSize();
}

}  // namespace keldo
