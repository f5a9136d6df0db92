#include "main/run_frame.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <memory>
#include <new>

#include "base/ending_signal.h"
#include "base/system_calls.h"
#include "console/host_signals.h"
#include "console/terminal_modes.h"
#include "main/error_table.h"
#include "main/main_sequence.h"

namespace keldo {

namespace {

constexpr std::string_view moduleName = "KELDO   ";
constexpr std::string_view exitPromptText = "Hit any key to return to system";
// The prompt's pause before it takes a key, so that a key typed as the run failed is not taken
// for the answer.
constexpr int exitPromptPauseMs = 250;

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
    writeAllGivingWay(STDOUT_FILENO, bytes);  // a failure leaves nowhere to report to
}

// Line end, the prompt, a pause, then one key typed after the pause, read without echo.
void showExitPrompt(TerminalModes& terminal) {
    writeStandardOutput("\r\n");
    writeStandardOutput(exitPromptText);
    terminal.setRawKeys(true);
    ::usleep(exitPromptPauseMs * 1000);
    ::tcflush(STDIN_FILENO, TCIFLUSH);
    // An ending signal while the prompt waits ends the run as it does everywhere (endForSignal).
    if (waitForInput(STDIN_FILENO, -1)) {
        // One key may arrive as several bytes (an arrow key, a UTF-8 character): take them all.
        char bytes[64];
        do {
            if (::read(STDIN_FILENO, bytes, sizeof bytes) < 0 && errno != EINTR) break;
        } while (waitForInput(STDIN_FILENO, 30));
    }
    terminal.setRawKeys(false);
    writeStandardOutput("\r\n");
}

// Closes every file still open, the output log with its buffer written out. The log is closed
// even when writing it out fails, so a second call has nothing left to fail on.
void closeOpenFiles(Run& run) {
    if (run.log.isOpen()) closeOutputLog(run.log);
    run.wordListFile.close();
}

// Reports `number` and every further error met while closing the files, then prompts.
int endAfterRunError(Run& run, ErrorNumber number, TerminalModes& terminal) {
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
    if (terminal.inputIsTerminal() && terminal.outputIsTerminal()) showExitPrompt(terminal);
    return 1;
}

// A request turned down before anything was shown or written: its line on standard error, exit 2.
int endRefused(Run& run, const Refusal& refusal) {
    run.console.handBack();
    try {
        closeOpenFiles(run);
    } catch (const RunError&) {
        // Nothing was written to the log: there is nothing to lose.
    }
    writeAll(STDERR_FILENO, "keldo: " + refusal.message + "\n");
    return 2;
}

// An ending signal arrived, in the run or while it was ending: the log written out as far as it
// can be without waiting, the terminal handed back, exit 128 + n. A failure of the write-out is
// still reported, but nothing waits any more: neither for room on standard output nor for a key.
int endForSignal(Run& run, int number) {
    stopWaiting();
    run.console.handBack();
    for (;;) {
        try {
            closeOpenFiles(run);
            break;
        } catch (const RunError& failure) {
            writeStandardOutput(fatalReport(failure.number, run.location));
        }
    }
    return 128 + number;
}

int endInOrder(Run& run, TerminalModes& terminal) {
    try {
        closeOpenFiles(run);
    } catch (const RunError& failure) {
        return endAfterRunError(run, failure.number, terminal);
    }
    run.console.handBack();
    return 0;
}

}  // namespace

std::string fatalReport(ErrorNumber number, RunLocation location) {
    char address[16];
    std::snprintf(address, sizeof address, "%04X:%04X", static_cast<unsigned>(location.step),
                  static_cast<unsigned>(location.pagesFilled));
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

namespace {

// The run from the made run-wide objects to its exit code; the console has handed the terminal
// back when it returns.
int runInFrame(TerminalModes& terminal, std::string_view tail) {
    // The run-wide objects are made once, before the main sequence; without room for them the run
    // cannot start at all.
    const std::unique_ptr<Run> made(new (std::nothrow) Run(terminal));
    if (!made) {
        writeStandardOutput(startUpFailureReport("Out of memory"));
        return 1;
    }
    Run& run = *made;
    // The ends wait too (a report to a full pipe, the exit prompt): an ending signal there ends
    // the end as it would have ended the run.
    try {
        try {
            mainSequence(run, tail);
            return endInOrder(run, terminal);
        } catch (const RunError& failure) {
            return endAfterRunError(run, failure.number, terminal);
        } catch (const Refusal& refusal) {
            return endRefused(run, refusal);
        } catch (const InputExhausted&) {
            return endInOrder(run, terminal);
        } catch (const std::bad_alloc&) {
            return endAfterRunError(run, error::outOfMemory, terminal);
        }
    } catch (const EndingSignal& ending) {
        return endForSignal(run, ending.number);
    }
}

}  // namespace

int runKeldo(std::string_view tail) {
    fillClosedStandardDescriptors();
    std::setlocale(LC_CTYPE, "");
    TerminalModes terminal;
    takeOverSignals();
    const int code = runInFrame(terminal, tail);
    // The last acts of every end, in this order: the signals as found, then the terminal's modes.
    handBackSignals();
    terminal.restore();
    return code;
}

}  // namespace keldo
