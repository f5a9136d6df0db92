#include "base/ending_signal.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "base/signal_waits.h"
#include "base/system_calls.h"

namespace keldo {

namespace {

// How often an open that waits for a FIFO's reader tries again; the ending signals end the wait
// at once.
constexpr int fifoRetryMs = 20;

std::vector<int> makeEndingSignals() {
    // SIGSYS and SIGTRAP dump core by default, as SIGQUIT does; sent from outside they end the
    // run in order like it. Raised by the process itself while held back, the kernel still ends it
    // at once.
    std::vector<int> signals{SIGTERM, SIGHUP,    SIGINT, SIGQUIT,   SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU,
                             SIGPROF, SIGVTALRM, SIGPWR, SIGSTKFLT, SIGIO,   SIGSYS,  SIGTRAP};
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) signals.push_back(signal);
    return signals;
}

const std::vector<int>& endingSignals() {
    static const std::vector<int> signals = makeEndingSignals();
    return signals;
}

bool stopped = false;

// A descriptor that is readable while an ending signal is pending, for poll(2); -1 where the
// system has none (then the waits look with sigpending).
int pendingSignalsFd() {
    static const int fd = [] {
        sigset_t set;
        sigemptyset(&set);
        for (int signal : endingSignals()) sigaddset(&set, signal);
        return pendingSignalsDescriptor(set);
    }();
    return fd;
}

// Waits until `fd` is ready for `events` or `timeoutMs` passed (-1: no limit), giving way to an
// ending signal. True when `fd` is ready (or failed: the call that follows tells).
bool waitReady(int fd, short events, int timeoutMs) {
    const int signals = pendingSignalsFd();
    for (;;) {
        giveWayToEndingSignal();
        pollfd ready[2] = {{fd, events, 0}, {signals, POLLIN, 0}};
        const int count = fd < 0 ? 1 : 2;
        pollfd* first = fd < 0 ? ready + 1 : ready;
        // Without a signal descriptor the wait looks for pending signals every 50 ms.
        const int wait = signals < 0 && (timeoutMs < 0 || timeoutMs > 50) ? 50 : timeoutMs;
        const int got = ::poll(first, static_cast<nfds_t>(signals < 0 ? count - 1 : count), wait);
        if (got < 0 && errno != EINTR) return true;
        if (fd >= 0 && ready[0].revents != 0) return true;
        if (got == 0 && wait == timeoutMs) return false;
    }
}

}  // namespace

std::span<const int> endingSignalNumbers() { return endingSignals(); }

void giveWayToEndingSignal() {
    if (stopped) return;
    sigset_t pending;
    if (::sigpending(&pending) != 0) return;
    for (int signal : endingSignals()) {
        if (sigismember(&pending, signal) != 1) continue;
        // Taken here, so that the release of the held signals at the end has nothing left to drop.
        sigset_t one;
        sigemptyset(&one);
        sigaddset(&one, signal);
        const timespec now{};
        ::sigtimedwait(&one, nullptr, &now);
        throw EndingSignal{signal};
    }
}

int writeAllGivingWay(int fd, std::string_view& bytes) {
    struct stat status {};
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    if (regular) {
        const int failure = writeAll(fd, bytes);
        if (failure == 0) bytes = {};
        return failure;
    }
    // A write to a terminal or another character device returns only once all its bytes are
    // taken, however little room poll(2) found; made non-blocking for the write alone, it takes
    // what has room. The flags go back at once: the open file description may be the shell's
    // and standard input's too.
    const int flags = S_ISCHR(status.st_mode) ? ::fcntl(fd, F_GETFL) : -1;
    const bool blocking = flags >= 0 && (flags & O_NONBLOCK) == 0;
    while (!bytes.empty()) {
        if (!waitReady(fd, POLLOUT, stopped ? 0 : -1)) return EAGAIN;
        if (blocking) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
        const ssize_t written = ::write(fd, bytes.data(), std::min<std::size_t>(bytes.size(), PIPE_BUF));
        if (blocking) {
            const int cause = errno;
            ::fcntl(fd, F_SETFL, flags);
            errno = cause;
        }
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
            continue;
        }
        if (written == 0) return ENOSPC;
        if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
        return errno;
    }
    return 0;
}

int openGivingWay(const char* path, int flags, mode_t mode) {
    struct stat status {};
    if (::stat(path, &status) != 0 || !(S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode))) {
        return retryOnInterrupt([&] { return ::open(path, flags, mode); });
    }
    for (;;) {
        const int fd = retryOnInterrupt([&] { return ::open(path, flags | O_NONBLOCK, mode); });
        if (fd >= 0) {
            if ((flags & O_NONBLOCK) == 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            return fd;
        }
        // A FIFO without a reader: try again until one comes.
        if (errno != ENXIO || !S_ISFIFO(status.st_mode) || stopped) return -1;
        waitReady(-1, 0, fifoRetryMs);
    }
}

void awaitRoom(int fd) { waitReady(fd, POLLOUT, stopped ? 0 : -1); }

void awaitInput(int fd) { waitReady(fd, POLLIN, -1); }

void stopWaiting() { stopped = true; }

}  // namespace keldo
