#include "main/run_frame.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <memory>
#include <new>
#include <optional>

#include "base/ending_signal.h"
#include "base/system_calls.h"
#include "console/host_signals.h"
#include "console/presenter_choice.h"
#include "console/terminal_modes.h"
#include "main/main_sequence.h"

namespace keldo {

namespace {

void writeStandardOutput(std::string_view bytes) {
    writeAllGivingWay(STDOUT_FILENO, bytes);  // a failure leaves nowhere to report to
}

void writeStandardError(std::string_view bytes) { writeAllGivingWay(STDERR_FILENO, bytes); }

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

// Reports `failure` and every further error met while closing the files, each report on standard
// output followed by its line on standard error, then prompts.
int endAfterRunError(Run& run, RunError failure, TerminalModes& terminal) {
    // The report belongs on the normal screen, where it stays readable after the run.
    run.console.handBack();
    for (;;) {
        writeStandardOutput(fatalReport(failure.number, run.location));
        writeStandardError(errorLine(failure));
        try {
            closeOpenFiles(run);
            break;
        } catch (const RunError& next) {
            failure = next;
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
    writeStandardError("keldo: " + refusal.message + "\n");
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
            writeStandardError(errorLine(failure));
        }
    }
    return 128 + number;
}

int endInOrder(Run& run, const Options& options, TerminalModes& terminal) {
    try {
        closeOpenFiles(run);
    } catch (const RunError& failure) {
        return endAfterRunError(run, failure, terminal);
    }
    run.console.handBack();
    // Said only after a run on the terminal, whose screens the user saw there; a script's run
    // (its screens redirected) gets no line it did not ask for.
    if (run.leftByEsc && terminal.outputIsTerminal() && ::isatty(STDERR_FILENO) == 1) {
        // The modes found at start go back first, so that the terminal turns the line end into
        // a return to the first column, where the shell's prompt goes next.
        terminal.restore();
        writeStandardError(endOfRunLine(run.log.recordsWritten(), run.outputFileName, run.seededAt, options));
    }
    return 0;
}

// The run from the made run-wide objects to its exit code; the console has handed the terminal
// back when it returns. `listInput`: standard input as found, when it holds the list.
int runInFrame(TerminalModes& terminal, const Options& options, OpenFile& listInput) {
    // The run-wide objects are made once, before the main sequence; without room for them the run
    // cannot start at all.
    const std::unique_ptr<Run> made(new (std::nothrow) Run(terminal, choosePresenter));
    if (!made) {
        writeStandardOutput(startUpFailureReport("Out of memory"));
        return 1;
    }
    Run& run = *made;
    run.listInput = std::move(listInput);
    // The ends wait too (a report to a full pipe, the exit prompt): an ending signal there ends
    // the end as it would have ended the run.
    try {
        try {
            mainSequence(run, options);
            return endInOrder(run, options, terminal);
        } catch (const RunError& failure) {
            return endAfterRunError(run, failure, terminal);
        } catch (const Refusal& refusal) {
            return endRefused(run, refusal);
        } catch (const InputExhausted&) {
            return endInOrder(run, options, terminal);
        } catch (const std::bad_alloc&) {
            return endAfterRunError(run, RunError{error::outOfMemory, {}}, terminal);
        }
    } catch (const EndingSignal& ending) {
        return endForSignal(run, ending.number);
    }
}

}  // namespace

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

int runWithoutScreen(void (*work)(const Options&), const Options& options) {
    // A closed pipe is to come back as EPIPE, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    std::string line;
    try {
        work(options);
        return 0;
    } catch (const ReaderGone&) {
        return 0;
    } catch (const Refusal& refusal) {
        writeAll(STDERR_FILENO, "keldo: " + refusal.message + "\n");
        return 2;
    } catch (const RunError& failure) {
        line = errorLine(failure);
    } catch (const std::bad_alloc&) {
        line = errorLine(RunError{error::outOfMemory, {}});
    }
    writeAll(STDERR_FILENO, line);
    return 1;
}

namespace {

// Moves standard input, which holds the word list, to `listInput` and opens the controlling
// terminal in its place, where the keys come from. Gives the line that says why not when the run
// has no terminal (or standard input cannot be moved): the run is then refused.
std::optional<std::string> takeKeysFromTerminal(const Options& options, OpenFile& listInput) {
    const int terminal = retryOnInterrupt([] { return ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC); });
    if (terminal < 0) {
        const std::string none = "so the keys would have to come from the terminal, and this run has none (/dev/tty: " +
                                 systemReason(errno) + "); ";
        // A list named by a name of standard input's own file was named as a file already.
        if (options.listFile != "-") {
            return "the word list " + listShownAs(options) + " is standard input too, " + none +
                   "take standard input from elsewhere, or use -n or --stats, which take no keys";
        }
        return "the word list comes from standard input, " + none +
               "name the list as a file, or use -n or --stats, which take no keys";
    }
    listInput = OpenFile(::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3));
    if (!listInput.isOpen() || ::dup2(terminal, STDIN_FILENO) < 0) {
        const int reason = errno;
        ::close(terminal);
        return "standard input: " + systemReason(reason);
    }
    ::close(terminal);
    return std::nullopt;
}

}  // namespace

int runKeldo(const Options& options) {
    // Standard input holds the list: the keys come from the terminal, which takes its place
    // before its modes are looked at.
    OpenFile listInput;
    if (listReadsStandardInput(options)) {
        if (const std::optional<std::string> refusal = takeKeysFromTerminal(options, listInput)) {
            writeStandardError("keldo: " + *refusal + "\n");
            return 2;
        }
    }
    TerminalModes terminal;
    takeOverSignals();
    const int code = runInFrame(terminal, options, listInput);
    // The last acts of every end, in this order: the signals as found, then the terminal's modes.
    handBackSignals();
    terminal.restore();
    return code;
}

}  // namespace keldo
