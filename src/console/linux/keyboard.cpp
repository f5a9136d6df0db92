/*
 * Turns the bytes of a descriptor into key texts and runs the wait for them. waitForKey takes what
 * the Keyboard already holds before it waits; input is read and the loop looks again, while a
 * screen signal goes to the presenter and ends the wait.
 */
#include "console/linux/keyboard.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "base/run_error.h"
#include "console/linux/host_signals.h"

namespace keldo {

namespace {

constexpr std::size_t readSize = 4096;

}  // namespace

Keyboard::Keyboard(int fd, bool terminal, bool utf8) : fd_(fd), terminal_(terminal), decoder_(utf8) {}

std::string Keyboard::takeKey() {
    if (terminal_) return decoder_.takeKey();
    if (next_ >= bytes_.size()) return {};
    return std::string(1, bytes_[next_++]);
}

void Keyboard::readAvailable() {
    char buffer[readSize];
    ssize_t got = ::read(fd_, buffer, sizeof buffer);
    if (got < 0) {
        // Nothing after all (a descriptor left non-blocking), or a signal: the caller waits again.
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
        // A terminal that is gone (its window closed) ends the run as its hang-up signal does.
        if (terminal_ && errno == EIO) throw EndingSignal{SIGHUP};
        fatalError(error::deviceIoError, "standard input: " + systemReason(errno));
    }
    if (got == 0) {
        if (terminal_) throw EndingSignal{SIGHUP};
        throw InputExhausted{};
    }
    if (terminal_) {
        decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(got)));
    } else {
        // Drops the bytes takeKey has passed before adding more: with 5 held and next_ at 3, the
        // last 2 stay and next_ restarts at 0.
        bytes_.erase(0, next_);
        next_ = 0;
        bytes_.append(buffer, static_cast<std::size_t>(got));
    }
}

KeyWait waitForKey(Keyboard& keyboard, Presenter& presenter, bool shown) {
    for (;;) {
        if (std::string key = keyboard.takeKey(); !key.empty()) return {KeyWait::End::key, std::move(key)};
        const bool sequenceOpen = keyboard.waitingForMore();
        // An open sequence gets a bounded wait even when the screen is not shown; otherwise -1
        // waits without limit and 0 only polls.
        const int timeoutMs = sequenceOpen ? escapeSilenceMs : shown ? -1 : 0;
        switch (waitForInputOrSignal(keyboard.fd(), timeoutMs)) {
        case WaitResult::input:
            keyboard.readAvailable();
            break;
        case WaitResult::timeout:
            // Only the 0 limit can time out here, so the screen is not yet shown.
            if (!sequenceOpen) return {KeyWait::End::show, {}};
            keyboard.silence();
            break;
        case WaitResult::suspend:
            // The order matters: the presenter lets go before the stop, and stopProcess consumes
            // the waking SIGCONT, so resume must be called here.
            presenter.suspend();
            stopProcess();
            presenter.resume();
            return {KeyWait::End::showAnew, {}};
        case WaitResult::resume:
            presenter.resume();
            return {KeyWait::End::showAnew, {}};
        case WaitResult::resize:
            presenter.resize();
            return {KeyWait::End::showAnew, {}};
        }
    }
}

}  // namespace keldo
