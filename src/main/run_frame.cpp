#include "main/run_frame.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <memory>
#include <new>

#include "console/host_signals.h"
#include "console/keyboard.h"
#include "main/error_table.h"
#include "main/main_sequence.h"

namespace keldo {

namespace {

constexpr std::string_view moduleName = "KELDO   ";
constexpr std::string_view exitPromptText = "Hit any key to return to system";
// The prompt's pause before it takes a key, so that a key typed as the run failed is not taken
// for the answer.
constexpr int exitPromptPauseMs = 250;

// Whether standard input and standard output are the terminal, fixed once at start-up.
struct ConsoleStreams {
    bool input = false;
    bool output = false;
};

// The terminal's signal keys (Ctrl-C, Ctrl-\, Ctrl-Z) stay off while the program runs, so that
// Ctrl-C reaches it as the character 3; the setting found at start is put back at every end.
class BreakSetting {
public:
    BreakSetting() {
        if (::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &found_) == 0) {
            saved_ = true;
            // A crash or a stop puts these back too, not only the orderly ends.
            keepStartModes(STDIN_FILENO, found_);
            termios quiet = found_;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ISIG);
            ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
        }
    }
    BreakSetting(const BreakSetting&) = delete;
    BreakSetting& operator=(const BreakSetting&) = delete;
    ~BreakSetting() { restore(); }

    void restore() {
        if (saved_) ::tcsetattr(STDIN_FILENO, TCSANOW, &found_);
        saved_ = false;
    }

private:
    termios found_{};
    bool saved_ = false;
};

// Puts the signal mask and handlers back when the run ends, whichever way it ends.
struct HeldSignals {
    HeldSignals() { holdSignals(); }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;
    ~HeldSignals() { releaseSignals(); }
};

// A standard descriptor that the parent left closed would be given to the first file the run
// opens: the output log would become standard output and take the screen's text. Each closed one
// is opened on /dev/null instead, before anything else is opened.
void fillClosedStandardDescriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free descriptor is `fd` itself, those below it being open by now.
        const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

void writeStandardOutput(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;  // nowhere left to report to
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// Line end, the prompt, a pause, then one key typed after the pause, read without echo.
void showExitPrompt() {
    writeStandardOutput("\r\n");
    writeStandardOutput(exitPromptText);
    {
        const RawTerminalMode keyAtATime(STDIN_FILENO);
        ::usleep(exitPromptPauseMs * 1000);
        ::tcflush(STDIN_FILENO, TCIFLUSH);
        try {
            if (waitForInput(STDIN_FILENO, -1)) {
                // One key may arrive as several bytes (an arrow key, a UTF-8 character): take them all.
                char bytes[64];
                do {
                    if (::read(STDIN_FILENO, bytes, sizeof bytes) < 0 && errno != EINTR) break;
                } while (waitForInput(STDIN_FILENO, 30));
            }
        } catch (const EndingSignal&) {
            // Told to end while the prompt waits: the run is ending anyway.
        }
    }
    writeStandardOutput("\r\n");
}

// Closes every file still open, the output log with its buffer written out. The log is closed
// even when writing it out fails, so a second call has nothing left to fail on.
void closeOpenFiles(Run& run) {
    if (run.log.isOpen()) closeOutputLog(run.log);
    run.wordListFile.close();
}

// Reports `number` and every further error met while closing the files, then prompts.
int endAfterRunError(Run& run, ErrorNumber number, ConsoleStreams streams) {
    // The report belongs on the normal screen, where it stays readable after the run.
    run.console.handBack();
    for (;;) {
        writeStandardOutput(fatalReport(number, run.location));
        try {
            closeOpenFiles(run);
            break;
        } catch (const RunError& next) {
            number = next.number;
        }
    }
    if (streams.input && streams.output) showExitPrompt();
    return 1;
}

int endInOrder(Run& run, ConsoleStreams streams) {
    try {
        closeOpenFiles(run);
    } catch (const RunError& failure) {
        return endAfterRunError(run, failure.number, streams);
    }
    run.console.handBack();
    return 0;
}

}  // namespace

std::string fatalReport(ErrorNumber number, RunLocation location) {
    char address[16];
    std::snprintf(address, sizeof address, "%04X:%04X", location.step, location.pagesFilled);
    std::string report = "\r\n";
    report += errorText(number);
    report += " in module ";
    report += moduleName;
    report += " at address ";
    report += address;
    report += "\r\n";
    return report;
}

std::string startUpFailureReport(std::string_view text) { return "\r\n" + std::string(text) + "\r\n"; }

std::string commandTail(int argc, char** argv) {
    std::string tail;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) tail += ' ';
        tail += argv[i];
    }
    return tail;
}

int runKeldo(std::string_view tail) {
    fillClosedStandardDescriptors();
    std::setlocale(LC_CTYPE, "");
    const ConsoleStreams streams{::isatty(STDIN_FILENO) == 1, ::isatty(STDOUT_FILENO) == 1};
    BreakSetting breakSetting;
    HeldSignals heldSignals;
    // The run-wide objects are made once, before the main sequence; without room for them the run
    // cannot start at all.
    const std::unique_ptr<Run> made(new (std::nothrow) Run);
    if (!made) {
        writeStandardOutput(startUpFailureReport("Out of memory"));
        return 1;
    }
    Run& run = *made;
    try {
        mainSequence(run, tail);
        return endInOrder(run, streams);
    } catch (const RunError& failure) {
        return endAfterRunError(run, failure.number, streams);
    } catch (const InputExhausted&) {
        return endInOrder(run, streams);
    } catch (const std::bad_alloc&) {
        return endAfterRunError(run, error::outOfMemory, streams);
    } catch (const EndingSignal& ending) {
        int code = endInOrder(run, streams);
        return code == 0 ? 128 + ending.number : code;
    }
}

}  // namespace keldo
