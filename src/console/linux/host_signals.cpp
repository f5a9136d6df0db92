#include "console/linux/host_signals.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "base/deadline.h"
#include "base/ending_signal.h"
#include "base/signal_waits.h"
#include "base/system_calls.h"

namespace keldo {

namespace {

// Held back everywhere but in the waits: the ending signals and those that concern the screen.
const std::vector<int>& deferredSignals() {
    static const std::vector<int> signals = [] {
        std::vector<int> all(endingSignalNumbers().begin(), endingSignalNumbers().end());
        all.insert(all.end(), {SIGTSTP, SIGCONT, SIGWINCH});
        return all;
    }();
    return signals;
}
constexpr int crashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int ignoredSignals[] = {SIGPIPE, SIGXFSZ};

// Set by the handlers, which run only inside the waits; taken by the waits.
volatile sig_atomic_t arrived[NSIG];

// The state found by takeOverSignals, put back by handBackSignals.
struct FoundState {
    bool takenOver = false;
    sigset_t mask;
    struct sigaction actions[NSIG];
};
FoundState found;

// A terminal's modes as found at start.
struct FoundModes {
    int fd = -1;
    termios modes;
};

// Read by the crash handler (and by stopProcess): changed only while `ready` is clear.
struct CrashRestore {
    volatile sig_atomic_t ready = 0;
    int fd = -1;
    char bytes[512];
    std::size_t length = 0;
    FoundModes found[2];
    std::size_t foundCount = 0;
};
CrashRestore crash;

void noteSignal(int signal) { arrived[signal] = 1; }

// Async-signal-safe: writeAll, tcsetattr(3) and raise(3) only.
void restoreOnCrash(int signal) {
    if (crash.ready) {
        if (crash.length > 0) writeAll(crash.fd, std::string_view(crash.bytes, crash.length));
        for (std::size_t i = 0; i < crash.foundCount; ++i) {
            ::tcsetattr(crash.found[i].fd, TCSANOW, &crash.found[i].modes);
        }
    }
    // The handler was reset to the default on entry; the signal, blocked while it runs, kills the
    // process as soon as the handler returns (a fault also recurs at the faulting instruction).
    ::raise(signal);
}

// Installs `handler` for `signal`; the disposition found before goes to `before`, if given.
void install(int signal, void (*handler)(int), int flags, struct sigaction* before = nullptr) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    ::sigaction(signal, &action, before);
}

sigset_t deferredSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : deferredSignals()) sigaddset(&set, signal);
    return set;
}

// The first held signal noted since the last look, most urgent first; an ending one throws.
bool takeArrived(WaitResult& result) {
    for (int signal : endingSignalNumbers()) {
        if (arrived[signal]) {
            arrived[signal] = 0;
            throw EndingSignal{signal};
        }
    }
    const std::pair<int, WaitResult> screenSignals[] = {
        {SIGTSTP, WaitResult::suspend}, {SIGCONT, WaitResult::resume}, {SIGWINCH, WaitResult::resize}};
    for (auto [signal, meaning] : screenSignals) {
        if (arrived[signal]) {
            arrived[signal] = 0;
            result = meaning;
            return true;
        }
    }
    return false;
}

}  // namespace

void takeOverSignals() {
    if (found.takenOver) return;
    sigset_t deferred = deferredSet();
    ::sigprocmask(SIG_BLOCK, &deferred, &found.mask);
    // One call a signal: it installs the run's handler and gives the disposition found.
    for (int signal : deferredSignals()) {
        arrived[signal] = 0;
        install(signal, noteSignal, 0, &found.actions[signal]);
    }
    for (int signal : ignoredSignals) install(signal, SIG_IGN, 0, &found.actions[signal]);
    for (int signal : crashSignals) install(signal, restoreOnCrash, SA_RESETHAND, &found.actions[signal]);
    found.takenOver = true;
}

WaitResult waitForInputOrSignal(int fd, int timeoutMs) {
    const Deadline deadline(timeoutMs);
    sigset_t during;
    ::sigprocmask(SIG_SETMASK, nullptr, &during);
    for (int signal : deferredSignals()) sigdelset(&during, signal);
    for (;;) {
        WaitResult result = WaitResult::input;
        if (takeArrived(result)) return result;
        const timespec limit = deadline.leftTimespec();
        pollfd input{fd, POLLIN, 0};
        int ready = pollWithSignalMask(&input, 1, deadline.limited() ? &limit : nullptr, during);
        if (takeArrived(result)) return result;
        if (ready > 0) return WaitResult::input;
        if (ready == 0) return WaitResult::timeout;
        // A failing poll (a closed descriptor) is left to the read that follows.
        if (errno != EINTR) return WaitResult::input;
    }
}

bool waitForInput(int fd, int timeoutMs) {
    const Deadline deadline(timeoutMs);
    for (;;) {
        switch (waitForInputOrSignal(fd, deadline.leftMs())) {
        case WaitResult::input: return true;
        case WaitResult::timeout: return false;
        case WaitResult::suspend: stopProcess(); break;
        case WaitResult::resume:
        case WaitResult::resize: break;
        }
    }
}

void stopProcess() {
    // The terminals as the user had them while the process is stopped; as they are now afterwards.
    termios current[2]{};
    bool putBack[2]{};
    for (std::size_t i = 0; i < crash.foundCount; ++i) {
        putBack[i] = ::tcgetattr(crash.found[i].fd, &current[i]) == 0;
        // At once, not after the output drains: a terminal that takes no more would hold the stop.
        if (putBack[i]) ::tcsetattr(crash.found[i].fd, TCSANOW, &crash.found[i].modes);
    }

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
    for (std::size_t i = crash.foundCount; i-- > 0;) {
        if (putBack[i]) ::tcsetattr(crash.found[i].fd, TCSANOW, &current[i]);
    }
}

void setCrashRestoreBytes(int fd, std::string_view bytes) {
    crash.ready = 0;
    crash.fd = fd;
    crash.length = std::min(bytes.size(), sizeof crash.bytes);
    if (crash.length > 0) std::memcpy(crash.bytes, bytes.data(), crash.length);
    crash.ready = 1;
}

void clearCrashRestoreBytes() {
    crash.ready = 0;
    crash.length = 0;
    crash.ready = 1;
}

void keepFoundModes(int fd, const termios& modes) {
    if (crash.foundCount == std::size(crash.found)) return;
    crash.ready = 0;
    crash.found[crash.foundCount++] = {fd, modes};
    crash.ready = 1;
}

void forgetFoundModes() {
    crash.ready = 0;
    crash.foundCount = 0;
    crash.ready = 1;
}

void handBackSignals() {
    if (!found.takenOver) return;
    sigset_t pending;
    sigpending(&pending);
    for (int signal : deferredSignals()) {
        if (sigismember(&pending, signal) == 1) install(signal, SIG_IGN, 0);  // drops it
        arrived[signal] = 0;
    }
    ::sigprocmask(SIG_SETMASK, &found.mask, nullptr);
    for (int signal : deferredSignals()) ::sigaction(signal, &found.actions[signal], nullptr);
    for (int signal : ignoredSignals) ::sigaction(signal, &found.actions[signal], nullptr);
    for (int signal : crashSignals) ::sigaction(signal, &found.actions[signal], nullptr);
    crash.ready = 0;
    crash.length = 0;
    crash.foundCount = 0;
    found.takenOver = false;
}

}  // namespace keldo
