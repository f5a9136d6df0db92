#include "console/host_signals.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <algorithm>
#include <cstring>
#include <utility>

#include "base/ending_signal.h"
#include "base/run_error.h"

namespace keldo {

namespace {

constexpr int heldSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGTSTP, SIGCONT, SIGWINCH};
constexpr int crashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int ignoredSignals[] = {SIGPIPE, SIGXFSZ};

// Set by the handlers, which run only inside the waits; taken by the waits.
volatile sig_atomic_t arrived[NSIG];

// The state found by holdSignals, put back by releaseSignals.
struct FoundState {
    bool held = false;
    sigset_t mask;
    struct sigaction actions[NSIG];
};
FoundState found;

// Read by the crash handler: filled only while `ready` is clear.
struct CrashRestore {
    volatile sig_atomic_t ready = 0;
    int fd = -1;
    char bytes[512];
    std::size_t length = 0;
    bool haveModes = false;
    termios modes;
    int startFd = -1;
    termios startModes;
};
CrashRestore crash;

void noteSignal(int signal) { arrived[signal] = 1; }

// Async-signal-safe: write(2), tcsetattr(3) and raise(3) only.
void restoreOnCrash(int signal) {
    if (crash.ready) {
        const char* bytes = crash.bytes;
        std::size_t left = crash.length;
        while (left > 0) {
            ssize_t written = ::write(crash.fd, bytes, left);
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) break;
            bytes += written;
            left -= static_cast<std::size_t>(written);
        }
        if (crash.haveModes) ::tcsetattr(crash.fd, TCSANOW, &crash.modes);
        if (crash.startFd >= 0) ::tcsetattr(crash.startFd, TCSANOW, &crash.startModes);
    }
    // The handler was reset to the default on entry; the signal, blocked while it runs, kills the
    // process as soon as the handler returns (a fault also recurs at the faulting instruction).
    ::raise(signal);
}

void install(int signal, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    ::sigaction(signal, &action, nullptr);
}

sigset_t heldSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : heldSignals) sigaddset(&set, signal);
    return set;
}

// The first held signal noted since the last look, most urgent first; an ending one throws.
bool takeArrived(Wakening& wakening) {
    for (int signal : endingSignalNumbers()) {
        if (arrived[signal]) {
            arrived[signal] = 0;
            throw EndingSignal{signal};
        }
    }
    const std::pair<int, Wakening> screenSignals[] = {
        {SIGTSTP, Wakening::suspend}, {SIGCONT, Wakening::resume}, {SIGWINCH, Wakening::resize}};
    for (auto [signal, meaning] : screenSignals) {
        if (arrived[signal]) {
            arrived[signal] = 0;
            wakening = meaning;
            return true;
        }
    }
    return false;
}

}  // namespace

void holdSignals() {
    if (found.held) return;
    sigset_t held = heldSet();
    ::sigprocmask(SIG_BLOCK, &held, &found.mask);
    for (int signal : heldSignals) ::sigaction(signal, nullptr, &found.actions[signal]);
    for (int signal : ignoredSignals) ::sigaction(signal, nullptr, &found.actions[signal]);
    for (int signal : crashSignals) ::sigaction(signal, nullptr, &found.actions[signal]);
    for (int signal : heldSignals) {
        arrived[signal] = 0;
        install(signal, noteSignal, 0);
    }
    for (int signal : ignoredSignals) install(signal, SIG_IGN, 0);
    for (int signal : crashSignals) install(signal, restoreOnCrash, SA_RESETHAND);
    found.held = true;
}

Wakening waitForWakening(int fd, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    sigset_t during;
    ::sigprocmask(SIG_SETMASK, nullptr, &during);
    for (int signal : heldSignals) sigdelset(&during, signal);
    for (;;) {
        Wakening wakening = Wakening::input;
        if (takeArrived(wakening)) return wakening;
        timespec limit{};
        if (timeoutMs >= 0) {
            auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now()).count();
            if (left < 0) left = 0;
            limit.tv_sec = static_cast<time_t>(left / 1000000000);
            limit.tv_nsec = static_cast<long>(left % 1000000000);
        }
        pollfd input{fd, POLLIN, 0};
        int ready = ::ppoll(&input, 1, timeoutMs < 0 ? nullptr : &limit, &during);
        if (takeArrived(wakening)) return wakening;
        if (ready > 0) return Wakening::input;
        if (ready == 0) return Wakening::timeout;
        // A failing poll (a closed descriptor) is left to the read that follows.
        if (errno != EINTR) return Wakening::input;
    }
}

bool waitForInput(int fd, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        int left = -1;
        if (timeoutMs >= 0) {
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            left = ms < 0 ? 0 : static_cast<int>(ms);
        }
        switch (waitForWakening(fd, left)) {
        case Wakening::input: return true;
        case Wakening::timeout: return false;
        case Wakening::suspend: stopProcess(); break;
        case Wakening::resume:
        case Wakening::resize: break;
        }
    }
}

void stopProcess() {
    // The terminal as the user had it while the process is stopped; as it is now afterwards.
    termios current{};
    const bool putBack = crash.startFd >= 0 && ::tcgetattr(crash.startFd, &current) == 0;
    if (putBack) ::tcsetattr(crash.startFd, TCSADRAIN, &crash.startModes);

    struct sigaction stopByDefault {}, handler {};
    stopByDefault.sa_handler = SIG_DFL;
    sigemptyset(&stopByDefault.sa_mask);
    ::sigaction(SIGTSTP, &stopByDefault, &handler);
    sigset_t stop, before;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    ::raise(SIGTSTP);
    // Let through, it stops the process here. A process group without a shell to continue it
    // (an orphaned one) is not stopped by the system: it simply goes on.
    ::sigprocmask(SIG_UNBLOCK, &stop, &before);
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    ::sigaction(SIGTSTP, &handler, nullptr);

    // The SIGCONT that woke the process is answered by the caller's taking over.
    sigset_t cont;
    sigemptyset(&cont);
    sigaddset(&cont, SIGCONT);
    if (sigismember(&before, SIGCONT) == 1) {
        timespec now{};
        while (::sigtimedwait(&cont, nullptr, &now) == SIGCONT) {
        }
    }
    arrived[SIGCONT] = 0;
    if (putBack) ::tcsetattr(crash.startFd, TCSADRAIN, &current);
}

void setCrashRestore(int fd, std::string_view bytes, const termios* modes) {
    crash.ready = 0;
    crash.fd = fd;
    crash.length = std::min(bytes.size(), sizeof crash.bytes);
    if (crash.length > 0) std::memcpy(crash.bytes, bytes.data(), crash.length);
    crash.haveModes = modes != nullptr;
    if (modes != nullptr) crash.modes = *modes;
    crash.ready = 1;
}

void clearCrashRestore() {
    crash.ready = 0;
    crash.length = 0;
    crash.haveModes = false;
    if (crash.startFd >= 0) crash.ready = 1;
}

void keepStartModes(int fd, const termios& modes) {
    crash.ready = 0;
    crash.startFd = fd;
    crash.startModes = modes;
    crash.ready = 1;
}

void releaseSignals() {
    if (!found.held) return;
    sigset_t pending;
    sigpending(&pending);
    for (int signal : heldSignals) {
        if (sigismember(&pending, signal) == 1) install(signal, SIG_IGN, 0);  // drops it
        arrived[signal] = 0;
    }
    ::sigprocmask(SIG_SETMASK, &found.mask, nullptr);
    for (int signal : heldSignals) ::sigaction(signal, &found.actions[signal], nullptr);
    for (int signal : ignoredSignals) ::sigaction(signal, &found.actions[signal], nullptr);
    for (int signal : crashSignals) ::sigaction(signal, &found.actions[signal], nullptr);
    crash.ready = 0;
    crash.length = 0;
    crash.haveModes = false;
    crash.startFd = -1;
    found.held = false;
}

}  // namespace keldo
