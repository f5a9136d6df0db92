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
#include "console/linux/host_signals.h"
#include "console/linux/terminal_session.h"
#include "outputlog/output_log.h"
#include "run/main_sequence.h"
#include "run/run_report.h"
#include "run/screen_ends.h"

namespace keldo {

namespace {

void writeStandardOutput(std::string_view bytes) {
    writeAllGivingWay(STDOUT_FILENO, bytes);  // a failure leaves nowhere to report to
}

void writeStandardError(std::string_view bytes) { writeAllGivingWay(STDERR_FILENO, bytes); }

// The ends of a run on the terminal: the reports on standard output, where DOS wrote them, each
// followed by its line on standard error; the exit prompt where a person sits at the terminal.
class TerminalFrame final : public ScreenFrame {
public:
    explicit TerminalFrame(TerminalModes& terminal) : terminal_(terminal) {}

    void startUpFailed(std::string_view text) override { writeStandardOutput(startUpFailureReport(text)); }
    void sayBeforeScreen(std::string_view lines) override { writeStandardError(lines); }
    // The reports and lines belong on the normal screen, where they stay readable after the run.
    void leaveScreen(Run& run) override { run.console.handBack(); }
    void report(Run& run, const RunError& failure) override {
        writeStandardOutput(fatalReport(failure.number, run.location, run.listName));
        writeStandardError(errorLine(failure));
    }
    void refused(Run&, const Refusal& refusal) override { writeStandardError("keldo: " + refusal.message + "\n"); }
    void exitPrompt(Run&) override {
        if (terminal_.inputIsTerminal() && terminal_.outputIsTerminal()) showExitPrompt();
    }

private:
    // Line end, the prompt, a pause, then one key typed after the pause, read without echo.
    void showExitPrompt() {
        writeStandardOutput("\r\n");
        writeStandardOutput(exitPromptText);
        terminal_.setRawKeys(true);
        ::usleep(exitPromptPauseMs * 1000);
        ::tcflush(STDIN_FILENO, TCIFLUSH);
        // An ending signal while the prompt waits ends the run as it does everywhere.
        if (waitForInput(STDIN_FILENO, -1)) {
            // One key may arrive as several bytes (an arrow key, a UTF-8 character): take them all.
            char bytes[64];
            do {
                const ssize_t got = ::read(STDIN_FILENO, bytes, sizeof bytes);
                // A terminal that is gone (its window closed) ends the run as its hang-up does at
                // the key wait; it would otherwise answer every wait at once, for ever.
                if (got == 0 || (got < 0 && errno == EIO)) throw EndingSignal{SIGHUP};
                if (got < 0 && errno != EINTR && errno != EAGAIN) break;
            } while (waitForInput(STDIN_FILENO, 30));
        }
        terminal_.setRawKeys(false);
        writeStandardOutput("\r\n");
    }

    TerminalModes& terminal_;
};

// Each send reaches the disk before its marks show, so that a run cut off after it (killed, a
// crash, the power gone) keeps every alias the screen showed as sent.
class DiskCommit final : public SendCommitHook {
public:
    void sendCommitted(OutputLog& log) override { commitToDisk(log); }
};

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
    const BatchEnd end = runBatch([&] { work(options); });
    if (!end.message.empty()) writeAll(STDERR_FILENO, "keldo: " + end.message + "\n");
    return end.exitCode;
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
    TerminalSession terminal;
    TerminalFrame frame(terminal.modes());
    DiskCommit commit;
    // The run-wide objects are made once, before the main sequence; without room for them the run
    // cannot start at all.
    const std::unique_ptr<Run> run(new (std::nothrow) Run(terminal.presenterChoice()));
    if (run) {
        run->listInput = std::move(listInput);
        setSendCommitHook(run->log, commit);
    }
    const int code = runToItsEnd(run.get(), options, frame);
    if (!run) return code;
    terminal.handBack(run->console);
    // Said only after a run on the terminal, whose screens the user saw there; a script's run
    // (its screens redirected) gets no line it did not ask for.
    if (code == 0 && run->leftByEsc && terminal.modes().outputIsTerminal() && ::isatty(STDERR_FILENO) == 1) {
        writeStandardError(endOfRunLine(run->log.recordsWritten(), run->outputFileName, run->seededAt, options));
    }
    return code;
}

}  // namespace keldo
