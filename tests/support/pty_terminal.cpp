#include "support/pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>

#include <vterm.h>

#include "console/utf8_text.h"
#include "support/child_process.h"

extern char** environ;

namespace keldo::test {

namespace {

using Clock = std::chrono::steady_clock;

// Reads errno, so it has to be called before anything else can change it.
[[noreturn]] void failSetUp(const char* what) {
    throw std::runtime_error(std::string("pty terminal: ") + what + ": " + std::strerror(errno));
}

// Does not go below 0, because poll takes a negative time as no limit. Less than a whole
// millisecond left counts as 0 as well.
int remainingMs(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        // The master does not block: a full queue gives EAGAIN, and the write is tried again once
        // there is room or 100 ms have passed.
        if (written < 0 && errno == EAGAIN) {
            pollfd writable{fd, POLLOUT, 0};
            ::poll(&writable, 1, 100);
            continue;
        }
        // Any other failure, such as a reader that has gone, drops the rest without a word to the
        // caller.
        if (written <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// The environment of the child as "NAME=value" texts: the test's own, then the options' changes.
std::vector<std::string> childEnvironment(const PtyOptions& options) {
    std::map<std::string, std::string> entries;
    // `order` keeps the place where a name first came up and `entries` its last value, so that a
    // name set twice appears once, with the later value.
    std::vector<std::string> order;
    auto set = [&](const std::string& name, const std::string& value) {
        if (entries.find(name) == entries.end()) order.push_back(name);
        entries[name] = value;
    };
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string text = *entry;
        std::size_t equals = text.find('=');
        if (equals == std::string::npos) continue;
        set(text.substr(0, equals), text.substr(equals + 1));
    }
    set("TERM", options.term);
    if (!options.locale.empty()) set("LC_ALL", options.locale);
    // Set last, so that these entries win over the test's environment and over the locale.
    for (const auto& [name, value] : options.environment) set(name, value);
    std::vector<std::string> result;
    for (const auto& name : order) {
        // An empty `term` means no TERM at all, not an empty one, even when `options.environment`
        // names it.
        if (name == "TERM" && options.term.empty()) continue;
        result.push_back(name + "=" + entries[name]);
    }
    return result;
}

// The pointers lead into `texts`, which must stay alive and unchanged as long as they are used.
// The null at the end is what exec stops at.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (auto& text : texts) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

// xterm's own colours for the indices 16-255 (a 6 x 6 x 6 cube and 24 greys); libvterm's cube
// steps differ from xterm's, and the tests compare with what xterm shows.
TerminalCell::Rgb xtermColour(int index) {
    // The greys go in steps of 10: 232 gives 8, 255 gives 238.
    if (index >= 232) {
        auto grey = static_cast<std::uint8_t>(8 + 10 * (index - 232));
        return {grey, grey, grey};
    }
    static constexpr std::uint8_t levels[6] = {0x00, 0x5f, 0x87, 0xaf, 0xd7, 0xff};
    int cube = index - 16;
    // The index counts in base 6, red first: 208 is 192 in the cube, so the digits are 5, 2 and 0
    // and the colour is ff 87 00.
    return {levels[cube / 36], levels[cube / 6 % 6], levels[cube % 6]};
}

// Meant for the status of an ended process; a stop or a continue would leave both `exited` and
// `signalled` as they were.
ExitStatus decode(int status) {
    ExitStatus result;
    if (WIFEXITED(status)) {
        result.exited = true;
        result.code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signalled = true;
        result.signal = WTERMSIG(status);
        result.coreDumped = WCOREDUMP(status);
    }
    return result;
}

}  // namespace

// The functions libvterm calls while it works through the program's output. `user` is the
// PtyTerminal that the constructor registered; a result of 1 tells libvterm that the event was
// handled.
struct PtyTerminalCallbacks {
    static int setTermProp(VTermProp prop, VTermValue* value, void* user) {
        auto* terminal = static_cast<PtyTerminal*>(user);
        if (prop == VTERM_PROP_CURSORVISIBLE) terminal->cursorVisible_ = value->boolean != 0;
        if (prop == VTERM_PROP_ALTSCREEN) terminal->altScreen_ = value->boolean != 0;
        return 1;
    }
    static int bell(void* user) {
        ++static_cast<PtyTerminal*>(user)->bells_;
        return 1;
    }
    // The emulator's answer to a question of the program, such as where the cursor is. Written to
    // the master, it reaches the program as terminal input.
    static void reply(const char* bytes, std::size_t length, void* user) {
        writeAll(static_cast<PtyTerminal*>(user)->master_, std::string_view(bytes, length));
    }
};

namespace {

// The entries go by position, in the order of libvterm's struct. Those left null are events not
// followed here: cells and cursor are read from the emulator when a test asks.
const VTermScreenCallbacks screenCallbacks = {
    nullptr, nullptr, nullptr, &PtyTerminalCallbacks::setTermProp, &PtyTerminalCallbacks::bell,
    nullptr, nullptr, nullptr,
};

}  // namespace

// Opens the terminal and the redirections, starts the program, and sets up the emulator last; what
// the program writes meanwhile waits in the terminal until the first read.
PtyTerminal::PtyTerminal(PtyOptions options) : rows_(options.rows), columns_(options.columns) {
    if (options.argv.empty()) throw std::invalid_argument("pty terminal: no program given");

    // O_NOCTTY keeps the terminal from becoming the test's own controlling terminal, and O_CLOEXEC
    // keeps the master out of the program.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) failSetUp("posix_openpt");
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) failSetUp("grantpt/unlockpt");
    char slaveName[128];
    if (::ptsname_r(master_, slaveName, sizeof slaveName) != 0) failSetUp("ptsname");
    // The test holds the slave side open itself: modes() reads through it, also after the program
    // has ended and closed its own.
    slave_ = ::open(slaveName, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) failSetUp("open slave");
    // The size is set and the modes are noted before the fork, so that the program finds the right
    // size from the start and `initialModes_` holds nothing of its changes.
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows_);
    size.ws_col = static_cast<unsigned short>(columns_);
    ::ioctl(master_, TIOCSWINSZ, &size);
    ::tcgetattr(slave_, &initialModes_);

    int inputFd = -1;
    // A file goes before a pipe when both are asked for; with neither, the input is the terminal.
    if (options.inputFile) {
        inputFd = ::open(options.inputFile->c_str(), O_RDONLY | O_CLOEXEC);
        if (inputFd < 0) failSetUp("open input file");
    } else if (options.inputPipe) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) failSetUp("pipe");
        inputFd = ends[0];
        inputWriter_ = ends[1];
    }
    int outputFd = -1;
    if (options.outputFile) {
        outputFd = ::open(options.outputFile->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (outputFd < 0) failSetUp("open output file");
    }
    int errorFd = -1;
    if (options.errorFile) {
        errorFd = ::open(options.errorFile->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (errorFd < 0) failSetUp("open error file");
    }

    // All that exec needs is built before the fork, so that the child does not have to allocate
    // memory.
    std::vector<std::string> arguments = options.argv;
    std::vector<std::string> environment = childEnvironment(options);
    std::vector<char*> argumentPointers = pointers(arguments);
    std::vector<char*> environmentPointers = pointers(environment);
    std::string directory = options.workingDirectory.string();

    // Close-on-exec, so that the program does not carry the write end along; the leader, which
    // runs no exec, keeps it.
    int statusPipe[2] = {-1, -1};
    if (options.jobControl && ::pipe2(statusPipe, O_CLOEXEC) != 0) failSetUp("pipe");

    // Taken before the fork: the child compares it with its parent to notice that the test has
    // already gone.
    const pid_t test = ::getpid();
    pid_t child = ::fork();
    if (child < 0) failSetUp("fork");
    if (child == 0) {
        // The child: a session of its own with the terminal as its controlling terminal, the
        // signal state of a fresh login, then the program; killed should the test end first.
        endWithParent(test);
        // Blocked and ignored signals outlast exec, so the mask is emptied and the dispositions
        // are reset here.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int signal = 1; signal < NSIG; ++signal) ::signal(signal, SIG_DFL);
        ::setsid();
        // Opened after setsid, since only a session leader without a terminal can take one as its
        // controlling terminal.
        int terminal = ::open(slaveName, O_RDWR);
        if (terminal < 0) ::_exit(127);
        ::ioctl(terminal, TIOCSCTTY, 0);
        if (options.jobControl) {
            // A stand-in shell: the session leader runs the program as a job in the foreground
            // and reports each change of its state (stopped, continued, ended) on the pipe.
            ::signal(SIGHUP, SIG_IGN);
            ::signal(SIGTTOU, SIG_IGN);
            const pid_t leader = ::getpid();
            pid_t job = ::fork();
            if (job < 0) ::_exit(127);
            if (job > 0) {
                ::setpgid(job, job);
                ::tcsetpgrp(terminal, job);
                // The job's pid goes first, then one int for each change of state; the constructor
                // and reap() read them in this order. Writes this small to a pipe arrive whole.
                ssize_t ignored = ::write(statusPipe[1], &job, sizeof job);
                for (;;) {
                    int status = 0;
                    if (::waitpid(job, &status, WUNTRACED | WCONTINUED) < 0) {
                        if (errno == EINTR) continue;
                        ::_exit(0);
                    }
                    ignored = ::write(statusPipe[1], &status, sizeof status);
                    // The leader ends with the job, so whoever waits for the leader knows that the
                    // job has been reaped.
                    if (WIFEXITED(status) || WIFSIGNALED(status)) ::_exit(0);
                }
                (void)ignored;
            }
            // The job also puts itself into its group and the foreground, so that it is there
            // whichever of the two runs first. SIGTTOU must still be ignored at that point: a
            // background group that calls tcsetpgrp would be stopped by it.
            endWithParent(leader);
            ::setpgid(0, 0);
            ::tcsetpgrp(terminal, ::getpid());
            ::signal(SIGHUP, SIG_DFL);
            ::signal(SIGTTOU, SIG_DFL);
        }
        ::dup2(inputFd >= 0 ? inputFd : terminal, STDIN_FILENO);
        ::dup2(outputFd >= 0 ? outputFd : terminal, STDOUT_FILENO);
        ::dup2(errorFd >= 0 ? errorFd : terminal, STDERR_FILENO);
        // Should the terminal itself have been given a number from 0 to 2, it is a standard stream
        // now and has to stay open.
        if (terminal > STDERR_FILENO) ::close(terminal);
        if (!directory.empty() && ::chdir(directory.c_str()) != 0) ::_exit(127);
        ::execvpe(argumentPointers[0], argumentPointers.data(), environmentPointers.data());
        // Goes to the standard error, so it shows on the screen unless that is sent to a file. The
        // code is 127, as for the other failures before the program starts.
        const char message[] = "pty terminal: cannot start the program\r\n";
        ssize_t ignored = ::write(STDERR_FILENO, message, sizeof message - 1);
        (void)ignored;
        ::_exit(127);
    }
    pid_ = child;
    if (options.jobControl) {
        // With job control the forked child is the leader; the program's own pid has yet to come
        // over the pipe.
        leader_ = child;
        ::close(statusPipe[1]);
        statusReader_ = statusPipe[0];
        pid_t job = -1;
        // This read still blocks. The test has closed its write end, so a leader that ends before
        // it sends the pid gives a short read and not a wait without end.
        if (::read(statusReader_, &job, sizeof job) != static_cast<ssize_t>(sizeof job)) {
            // No destructor runs after a failed constructor: the stand-in shell is ended here.
            ::kill(child, SIGKILL);
            int status = 0;
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            failSetUp("start the job");
        }
        // Signals go straight to the job, but it is a grandchild of the test: only the leader can
        // wait for it.
        pid_ = job;
        ::fcntl(statusReader_, F_SETFL, ::fcntl(statusReader_, F_GETFL) | O_NONBLOCK);
    }

    if (inputFd >= 0) ::close(inputFd);
    if (outputFd >= 0) ::close(outputFd);
    if (errorFd >= 0) ::close(errorFd);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    // Writing to an input the program has closed then fails with EPIPE instead of ending the test.
    // This holds for the whole test process from here on.
    if (inputWriter_ >= 0) ::signal(SIGPIPE, SIG_IGN);

    vterm_ = vterm_new(rows_, columns_);
    vterm_set_utf8(vterm_, 1);
    vterm_output_set_callback(vterm_, &PtyTerminalCallbacks::reply, this);
    screen_ = vterm_obtain_screen(vterm_);
    // Without this libvterm keeps no second screen, and a program's switch to the alternate one
    // would not show.
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_set_callbacks(screen_, &screenCallbacks, this);
    vterm_screen_reset(screen_, 1);
}

PtyTerminal::~PtyTerminal() {
    // With job control the job is killed and the leader waited for: it reaps the job, reports the
    // end and exits. Once `status_` is set everything has been reaped, and the pid may belong to
    // another process.
    if (pid_ > 0 && !status_) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(leader_ > 0 ? leader_ : pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (statusReader_ >= 0) ::close(statusReader_);
    if (inputWriter_ >= 0) ::close(inputWriter_);
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
    if (vterm_ != nullptr) vterm_free(vterm_);
}

void PtyTerminal::send(std::string_view bytes) { writeAll(master_, bytes); }

// Lets a test split a key's bytes: 5 bytes in pieces of 2 go out as 2, 2 and 1, with a pause
// between them but none at the end. `piece` must be at least 1, or the loop would make no
// progress.
void PtyTerminal::sendInPieces(std::string_view bytes, std::size_t piece, int pauseMs) {
    while (!bytes.empty()) {
        std::size_t length = std::min(piece, bytes.size());
        send(bytes.substr(0, length));
        bytes.remove_prefix(length);
        if (bytes.empty()) break;
        auto until = Clock::now() + std::chrono::milliseconds(pauseMs);
        // Output is read during the pause, so that the program is not held up by a full terminal.
        while (Clock::now() < until) {
            pollfd readable{master_, POLLIN, 0};
            if (::poll(&readable, 1, remainingMs(until)) > 0) readAvailable();
        }
    }
}

void PtyTerminal::writeInput(std::string_view bytes) {
    if (inputWriter_ >= 0) writeAll(inputWriter_, bytes);
}

void PtyTerminal::closeInput() {
    if (inputWriter_ >= 0) ::close(inputWriter_);
    // Marks the pipe as closed, so that neither a second call nor the destructor closes a number
    // that may have been given out again.
    inputWriter_ = -1;
}

// The one way into the emulator: the raw bytes are kept for the test and then interpreted. The
// callbacks run inside this call, so the bell count, the cursor's visibility and any reply are up
// to date when it returns.
void PtyTerminal::feed(const char* bytes, std::size_t length) {
    output_.append(bytes, length);
    vterm_input_write(vterm_, bytes, length);
}

// Reads until nothing is left and tells whether anything came. It relies on the master not
// blocking: EAGAIN is what ends the loop.
bool PtyTerminal::readAvailable() {
    bool any = false;
    char buffer[4096];
    for (;;) {
        ssize_t got = ::read(master_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return any;
        feed(buffer, static_cast<std::size_t>(got));
        any = true;
    }
}

void PtyTerminal::pump(int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    bool any = false;
    for (;;) {
        // After the first output, a short silence ends the pump: the program is waiting again.
        int wait = any ? std::min(20, remainingMs(deadline)) : remainingMs(deadline);
        pollfd readable{master_, POLLIN, 0};
        if (::poll(&readable, 1, wait) <= 0) return;
        // The read stands first because `||` would skip it once `any` is true.
        any = readAvailable() || any;
        if (remainingMs(deadline) == 0) return;
    }
}

// Takes in news of the program without waiting for any, and tells whether it has ended. `options`
// matters only for a direct child: with 0 just its end is seen, while the leader reports stops and
// continues in any case.
bool PtyTerminal::reap(int options) {
    if (status_) return true;
    auto take = [this](int status) {
        if (WIFSTOPPED(status)) {
            stopped_ = true;
        } else if (WIFCONTINUED(status)) {
            stopped_ = false;
        } else {
            status_ = decode(status);
        }
    };
    if (leader_ > 0) {
        // Several changes may have gathered in the pipe; they are taken in order until it is empty
        // or the end has come.
        int status = 0;
        while (!status_ && ::read(statusReader_, &status, sizeof status) == static_cast<ssize_t>(sizeof status)) take(status);
        if (status_) {
            // The leader exits right after reporting the end, so this wait is short.
            while (::waitpid(leader_, &status, 0) < 0 && errno == EINTR) {
            }
            leader_ = -1;
        }
        return status_.has_value();
    }
    int status = 0;
    if (::waitpid(pid_, &status, options | WNOHANG) == pid_) take(status);
    return status_.has_value();
}

bool PtyTerminal::waitUntil(const std::function<bool(const PtyTerminal&)>& done, int timeoutMs) {
    // The screen is judged only once the output pauses, so that a test never sees an update
    // half-way (a predicate that holds early in an update may no longer hold at its end).
    constexpr int quietMs = 10;
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        pollfd readable{master_, POLLIN, 0};
        bool got = ::poll(&readable, 1, std::min(quietMs, remainingMs(deadline))) > 0 && readAvailable();
        // Output is still coming, so the screen is not judged yet, unless the time is up.
        if (got && remainingMs(deadline) > 0) continue;
        if (done(*this)) return true;
        // The program has ended, but its last output may still lie in the terminal: it is read
        // before the final judgement.
        if (reap(0)) {
            readAvailable();
            return done(*this);
        }
        // Checked after `done`, so that the screen is judged at least once even with a timeout of
        // 0.
        if (remainingMs(deadline) == 0) return false;
    }
}

bool PtyTerminal::waitForText(int row, std::string_view text, int timeoutMs) {
    return waitUntil(
        [&](const PtyTerminal& terminal) { return terminal.rowText(row).find(text) != std::string::npos; },
        timeoutMs);
}

// Returns at the first output without waiting for a pause, so the screen may be in the middle of
// an update.
bool PtyTerminal::waitForOutput(int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        pollfd readable{master_, POLLIN, 0};
        if (::poll(&readable, 1, remainingMs(deadline)) > 0 && readAvailable()) return true;
        if (remainingMs(deadline) == 0) return false;
    }
}

TerminalCell PtyTerminal::cell(int row, int column) const {
    TerminalCell result;
    VTermScreenCell raw{};
    // Rows and columns count from 1 here and from 0 in libvterm; a place off the screen gives an
    // untouched cell.
    if (row < 1 || row > rows_ || column < 1 || column > columns_) return result;
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &raw);
    // libvterm marks the second column of a double-width character this way. Width 0 lets
    // rowText() skip it, so that the character is not followed by a false blank.
    if (raw.chars[0] == static_cast<std::uint32_t>(-1)) {
        result.character = 0;
        result.width = 0;
    } else {
        result.character = raw.chars[0] == 0 ? U' ' : static_cast<char32_t>(raw.chars[0]);
        result.width = raw.width;
        // The further entries are marks that combine with the character, up to the first 0.
        for (int i = 1; i < VTERM_MAX_CHARS_PER_CELL && raw.chars[i] != 0; ++i) {
            result.marks += static_cast<char32_t>(raw.chars[i]);
        }
    }
    result.bold = raw.attrs.bold != 0;
    result.blink = raw.attrs.blink != 0;
    result.reverse = raw.attrs.reverse != 0;
    result.underline = raw.attrs.underline != 0;
    result.defaultForeground = VTERM_COLOR_IS_DEFAULT_FG(&raw.fg);
    result.defaultBackground = VTERM_COLOR_IS_DEFAULT_BG(&raw.bg);
    // An index is noted only for a palette colour the program chose, not for the terminal's
    // default.
    if (VTERM_COLOR_IS_INDEXED(&raw.fg) && !result.defaultForeground) result.foregroundIndex = raw.fg.indexed.idx;
    if (VTERM_COLOR_IS_INDEXED(&raw.bg) && !result.defaultBackground) result.backgroundIndex = raw.bg.indexed.idx;
    VTermColor foreground = raw.fg;
    VTermColor background = raw.bg;
    vterm_screen_convert_color_to_rgb(screen_, &foreground);
    vterm_screen_convert_color_to_rgb(screen_, &background);
    // From index 16 up xterm's table decides; lower indices, direct colours and defaults take
    // libvterm's own values.
    result.foreground = result.foregroundIndex >= 16
        ? xtermColour(result.foregroundIndex)
        : TerminalCell::Rgb{foreground.rgb.red, foreground.rgb.green, foreground.rgb.blue};
    result.background = result.backgroundIndex >= 16
        ? xtermColour(result.backgroundIndex)
        : TerminalCell::Rgb{background.rgb.red, background.rgb.green, background.rgb.blue};
    return result;
}

// The row as UTF-8, blanks at its end included. A position in this text is not a column once wide
// or non-ASCII characters come before it.
std::string PtyTerminal::rowText(int row) const {
    std::string text;
    for (int column = 1; column <= columns_; ++column) {
        const TerminalCell shown = cell(row, column);
        if (shown.width == 0) continue;
        appendUtf8(text, shown.character);
        for (char32_t mark : shown.marks) appendUtf8(text, mark);
    }
    return text;
}

std::string PtyTerminal::screenText() const {
    std::string text;
    for (int row = 1; row <= rows_; ++row) {
        text += rowText(row);
        text += '\n';
    }
    return text;
}

// As of the output read so far; libvterm counts from 0, the tests from 1.
int PtyTerminal::cursorRow() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
    return position.row + 1;
}

int PtyTerminal::cursorColumn() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
    return position.col + 1;
}

termios PtyTerminal::modes() const {
    termios result{};
    ::tcgetattr(slave_, &result);
    return result;
}

void PtyTerminal::kill(int signal) {
    // Once the end is known the pid may belong to another process, so nothing is sent.
    if (pid_ > 0 && !status_) ::kill(pid_, signal);
}

void PtyTerminal::resize(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
    // The emulator changes before the terminal does: the ioctl sends SIGWINCH to the foreground
    // group, and the program's redrawing must meet a screen of the new size.
    vterm_set_size(vterm_, rows, columns);
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ::ioctl(master_, TIOCSWINSZ, &size);
}

std::optional<ExitStatus> PtyTerminal::waitExit(int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!reap(0)) {
        if (remainingMs(deadline) == 0) return std::nullopt;
        pollfd readable{master_, POLLIN, 0};
        // Reading on while waiting lets a program finish that is blocked on a full terminal. The
        // 10 ms bound how long its end can go unnoticed.
        if (::poll(&readable, 1, std::min(10, remainingMs(deadline))) > 0) readAvailable();
    }
    readAvailable();
    return status_;
}

bool PtyTerminal::waitStop(int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // WCONTINUED is needed as well: without it a direct child that had gone on would still
        // count as stopped, and the next call would return at once.
        reap(WUNTRACED | WCONTINUED);
        if (stopped_ || status_) {
            readAvailable();
            return stopped_;
        }
        if (remainingMs(deadline) == 0) return false;
        pollfd readable{master_, POLLIN, 0};
        if (::poll(&readable, 1, std::min(10, remainingMs(deadline))) > 0) readAvailable();
    }
}

// Measures a text by writing it to an empty one-row screen and asking where the cursor ends: "a"
// and a double-width character give 3. The text must stay under 80 columns, since the cursor stops
// in the last one.
int emulatorColumns(std::string_view text) {
    VTerm* vterm = vterm_new(1, 80);
    vterm_set_utf8(vterm, 1);
    VTermScreen* screen = vterm_obtain_screen(vterm);
    vterm_screen_reset(screen, 1);
    vterm_input_write(vterm, text.data(), text.size());
    VTermPos cursor{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm), &cursor);
    vterm_free(vterm);
    return cursor.col;
}

std::string describeModes(const termios& modes) {
    char text[128];
    // Flags are in octal, as the termios constants are usually written; the control characters
    // follow as decimal numbers.
    std::snprintf(text, sizeof text, "iflag %#o oflag %#o cflag %#o lflag %#o cc", modes.c_iflag,
                  modes.c_oflag, modes.c_cflag, modes.c_lflag);
    std::string result = text;
    for (int i = 0; i < NCCS; ++i) {
        std::snprintf(text, sizeof text, " %d", modes.c_cc[i]);
        result += text;
    }
    return result;
}

bool sameModes(const termios& a, const termios& b) {
    // Compared field by field, as a memcmp of the whole struct would also compare padding and
    // fields not meant here, such as c_line.
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
           ::cfgetispeed(&a) == ::cfgetispeed(&b) && ::cfgetospeed(&a) == ::cfgetospeed(&b);
}

}  // namespace keldo::test
