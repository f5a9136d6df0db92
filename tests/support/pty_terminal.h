// A program run in a pseudo-terminal whose output is read back through libvterm, a real terminal
// emulator: tests see the screen as a user would, cell by cell, with characters and colours.
//
// One thread: output is taken from the terminal only inside the waiting operations (waitUntil,
// waitForText, waitExit, pump), so the screen a test reads is the screen as of its last wait.
// Rows and columns are counted from 1, as the console counts them.
//
//     PtyTerminal terminal({.argv = {program, "OUT.TXT"}, .workingDirectory = dir.path()});
//     ASSERT_TRUE(terminal.waitForText(23, "PRESS <A-P>"));
//     terminal.send("\033");
//     auto status = terminal.waitExit();
//     ASSERT_TRUE(status && status->exited && status->code == 0);
#pragma once

#include <termios.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace keldo::test {

struct PtyOptions {
    // The program and its arguments; argv[0] is searched on PATH when it holds no slash.
    std::vector<std::string> argv;
    // Empty: the test's own working directory.
    std::filesystem::path workingDirectory;
    // Empty: TERM is removed from the environment.
    std::string term = "xterm-256color";
    // Sets LC_ALL, so that a run does not depend on the locale of the machine; empty: LC_ALL is
    // left as the test process has it.
    std::string locale = "C.UTF-8";
    // Added to (or replacing in) the test process's environment, after TERM and LC_ALL.
    std::vector<std::pair<std::string, std::string>> environment;
    int rows = 25;
    int columns = 80;
    // The child's standard input: the terminal (default), a file, or a pipe that the test writes
    // with writeInput and ends with closeInput.
    std::optional<std::filesystem::path> inputFile;
    bool inputPipe = false;
    // The child's standard output: the terminal (default) or this file, created or emptied.
    std::optional<std::filesystem::path> outputFile;
    // The child's standard error: the terminal (default) or this file, created or emptied.
    std::optional<std::filesystem::path> errorFile;
    // Runs the program as a job under a stand-in shell (its own process group, in the
    // terminal's foreground, with a session leader that waits for it), so that SIGTSTP really
    // stops it. Without it the program's process group has no shell, and the system ignores a
    // SIGTSTP sent to it (POSIX: an orphaned process group is never stopped by it).
    bool jobControl = false;
};

// How the child ended (or that it stopped, from waitStop).
struct ExitStatus {
    bool exited = false;  // returned or called exit: `code` holds the exit code
    int code = 0;
    bool signalled = false;  // killed by `signal`
    int signal = 0;
    bool coreDumped = false;
};

// The xterm-256 colour indexes that show the sixteen DOS colours on a 256-colour terminal.
inline constexpr int dosColourIndex[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};

// One cell of the emulated screen.
struct TerminalCell {
    struct Rgb {
        std::uint8_t red = 0, green = 0, blue = 0;
        bool operator==(const Rgb&) const = default;
    };
    char32_t character = U' ';  // an empty cell reads as a blank; 0 for the right half of a wide one
    // 2 for a wide character, 0 for the cell its right half covers, else 1.
    int width = 1;
    // The combining characters shown with `character`, in order.
    std::u32string marks;
    // As shown: indices 16-255 in xterm's colours, the sixteen basic ones and the defaults in
    // libvterm's (every terminal has its own for those).
    Rgb foreground;
    Rgb background;
    int foregroundIndex = -1;   // the palette index when the colour was given as one, else -1
    int backgroundIndex = -1;
    bool defaultForeground = false;  // the terminal's default colour, never set by the program
    bool defaultBackground = false;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    bool underline = false;
};

class PtyTerminal {
public:
    // Starts the program. A program that cannot be started ends at once with exit code 127.
    explicit PtyTerminal(PtyOptions options);
    PtyTerminal(const PtyTerminal&) = delete;
    PtyTerminal& operator=(const PtyTerminal&) = delete;
    // Kills a child still running (SIGKILL) and reaps it.
    ~PtyTerminal();

    pid_t pid() const { return pid_; }
    int rows() const { return rows_; }
    int columns() const { return columns_; }

    // Types `bytes` at the terminal, as one write.
    void send(std::string_view bytes);
    // Types `bytes` in pieces of at most `piece` bytes, waiting `pauseMs` between them, so that the
    // program meets a sequence split across reads.
    void sendInPieces(std::string_view bytes, std::size_t piece, int pauseMs);
    // The input pipe (PtyOptions::inputPipe): write to it, or close it (the program sees the end).
    void writeInput(std::string_view bytes);
    void closeInput();

    // Takes the output that arrives within `timeoutMs` into the screen; returns at the first quiet
    // moment after some output, or when the time is up.
    void pump(int timeoutMs);
    // Pumps until `done(*this)` holds or `timeoutMs` passes (a safety limit, never a measurement).
    // Returns whether it holds. The screen is judged only when the output pauses (10 ms), never
    // half-way through an update. Returns early when the child ended and its output is all in.
    bool waitUntil(const std::function<bool(const PtyTerminal&)>& done, int timeoutMs = 5000);
    bool waitForText(int row, std::string_view text, int timeoutMs = 5000);
    // Returns as soon as any output arrives (true), or when `timeoutMs` passed (false): for
    // measuring how fast the program answers; the screen may then be half-way through an update.
    bool waitForOutput(int timeoutMs = 5000);

    // The screen as of the last pump.
    TerminalCell cell(int row, int column) const;
    // Row `row` as UTF-8, every cell one character with its marks (an empty cell as a blank, the
    // right half of a wide character as nothing), all columns.
    std::string rowText(int row) const;
    // The whole screen, rows joined by '\n': for failure messages.
    std::string screenText() const;
    // Every byte the program wrote to the terminal, in order.
    const std::string& rawOutput() const { return output_; }
    // Where the emulator's cursor stands (1-based) and whether it is shown.
    int cursorRow() const;
    int cursorColumn() const;
    bool cursorVisible() const { return cursorVisible_; }
    // Whether the emulator shows its alternate screen.
    bool altScreen() const { return altScreen_; }
    // Bells rung so far.
    int bells() const { return bells_; }

    // The terminal's modes now (tcgetattr on the terminal), and as they were before the program
    // started: compare the two after the end to see that everything was put back.
    termios modes() const;
    const termios& initialModes() const { return initialModes_; }

    // Sends `signal` to the child.
    void kill(int signal);
    // Changes the terminal's size, as a user resizing the window does (the child gets SIGWINCH).
    void resize(int rows, int columns);

    // Waits for the child to end, pumping its output meanwhile; empty when `timeoutMs` passed first.
    // Once it ended, the remaining output is in the screen and the status is kept.
    std::optional<ExitStatus> waitExit(int timeoutMs = 5000);
    // Whether the child stopped (SIGSTOP, SIGTSTP ...) within `timeoutMs`.
    bool waitStop(int timeoutMs = 5000);

private:
    void feed(const char* bytes, std::size_t length);
    bool readAvailable();
    bool reap(int options);

    friend struct PtyTerminalCallbacks;

    pid_t pid_ = -1;
    pid_t leader_ = -1;       // the stand-in shell (jobControl)
    int statusReader_ = -1;   // its reports of the job's state
    int master_ = -1;
    int slave_ = -1;  // held open so that the output stays readable after the child ends
    int inputWriter_ = -1;
    int rows_ = 0;
    int columns_ = 0;
    VTerm* vterm_ = nullptr;
    VTermScreen* screen_ = nullptr;
    std::string output_;
    termios initialModes_{};
    bool cursorVisible_ = true;
    bool altScreen_ = false;
    int bells_ = 0;
    std::optional<ExitStatus> status_;
    bool stopped_ = false;
};

// The columns libvterm's cursor moves across when `text` (UTF-8) is sent to an empty line: how
// the test emulator measures characters (0 for a combining mark, 2 for a wide character).
int emulatorColumns(std::string_view text);

// Renders termios for a failure message: the flag words and the control characters.
std::string describeModes(const termios& modes);
// Whether two sets of terminal modes agree in every flag, speed and control character.
bool sameModes(const termios& a, const termios& b);

}  // namespace keldo::test
