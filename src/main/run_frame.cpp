#include "main/run_frame.h"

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

void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;  // nowhere left to report to
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void writeStandardOutput(std::string_view bytes) { writeAll(STDOUT_FILENO, bytes); }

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

// Reports `failure` and every further error met while closing the files, each report on standard
// output followed by its line on standard error, then prompts.
int endAfterRunError(Run& run, RunError failure, ConsoleStreams streams) {
    // The report belongs on the normal screen, where it stays readable after the run.
    run.console.handBack();
    for (;;) {
        writeStandardOutput(fatalReport(failure.number, run.location));
        writeAll(STDERR_FILENO, errorLine(failure));
        try {
            closeOpenFiles(run);
            break;
        } catch (const RunError& next) {
            failure = next;
        }
    }
    if (streams.input && streams.output) showExitPrompt();
    return 1;
}

int endInOrder(Run& run, const Options& options, ConsoleStreams streams) {
    try {
        closeOpenFiles(run);
    } catch (const RunError& failure) {
        return endAfterRunError(run, failure, streams);
    }
    run.console.handBack();
    if (run.leftByEsc && ::isatty(STDERR_FILENO) == 1) {
        writeAll(STDERR_FILENO, endOfRunLine(run.log.recordsTaken(), run.outputFileName, run.seededAt, options));
    }
    return 0;
}

// The text a shell reads back as the one word `text`.
std::string shellWord(std::string_view text) {
    const bool plain = !text.empty() && text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                               "0123456789_-+=./,:@%^") == std::string_view::npos;
    if (plain) return std::string(text);
    std::string word = "'";
    for (const char c : text) {
        if (c == '\'') {
            word += "'\\''";
        } else {
            word += c;
        }
    }
    return word + "'";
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

std::string errorLine(const RunError& failure) {
    return "keldo: " + (failure.detail.empty() ? std::string(errorText(failure.number)) : failure.detail) + "\n";
}

std::string endOfRunLine(std::uint64_t records, std::string_view outputFileName, TimeOfDay seededAt,
                         const Options& options) {
    std::string line = "keldo: " + std::to_string(records) + (records == 1 ? " alias" : " aliases") + " written to " +
                       std::string(outputFileName) + "; keldo --at " + atOptionValue(seededAt);
    if (!options.listFile.empty()) line += " --list " + shellWord(options.listFile);
    if (options.lfEndsItems) line += " --lf";
    return line + " shows these pages again\n";
}

std::string atOptionValue(TimeOfDay time) {
    const float seed = seedValue(time);
    // Just before midnight the clock rounds to 24:00:00, which --at does not take: the same seed
    // comes from the last half second of the day.
    if (seed >= 240000.0f) return "23:59:59.50";
    const int value = static_cast<int>(seed);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", value / 10000, value / 100 % 100, value % 100);
    return text;
}

int runKeldo(const Options& options) {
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
        mainSequence(run, options);
        return endInOrder(run, options, streams);
    } catch (const RunError& failure) {
        return endAfterRunError(run, failure, streams);
    } catch (const InputExhausted&) {
        return endInOrder(run, options, streams);
    } catch (const std::bad_alloc&) {
        return endAfterRunError(run, RunError{error::outOfMemory, {}}, streams);
    } catch (const EndingSignal& ending) {
        int code = endInOrder(run, options, streams);
        return code == 0 ? 128 + ending.number : code;
    }
}

}  // namespace keldo
