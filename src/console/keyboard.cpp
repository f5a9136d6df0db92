/*
 * Reads key input from a descriptor and switches a terminal in and out of raw mode. Each read
 * passes a terminal's bytes to the decoder and keeps other input in a plain buffer. Taking a key
 * never reads, so an empty result means that none is ready yet.
 */
#include "console/keyboard.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "base/run_error.h"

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
        fatalError(error::deviceIoError);
    }
    // Zero bytes is end of input: a terminal ends the run as a hang-up, other input as exhausted.
    if (got == 0) {
        if (terminal_) throw EndingSignal{SIGHUP};
        throw InputExhausted{};
    }
    if (terminal_) {
        decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(got)));
    } else {
        // Taken bytes go and the index restarts with them: of 5 bytes with 3 taken, 2 stay, read
        // from 0.
        bytes_.erase(0, next_);
        next_ = 0;
        bytes_.append(buffer, static_cast<std::size_t>(got));
    }
}

RawTerminalMode::RawTerminalMode(int fd) : fd_(fd) {
    haveFound_ = ::tcgetattr(fd_, &found_) == 0;
    apply();
}

void RawTerminalMode::apply() {
    if (!haveFound_) return;
    // Built from the modes found at construction, so applying again after a restore gives the same
    // result.
    termios raw = found_;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    // Without ISIG, Ctrl-C arrives as byte 3 instead of raising SIGINT.
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(fd_, TCSANOW, &raw);
    applied_ = true;
}

void RawTerminalMode::restore() {
    if (!applied_) return;
    ::tcsetattr(fd_, TCSANOW, &found_);
    applied_ = false;
}

}  // namespace keldo
