#include "base/ending_signal.h"

#include <signal.h>

namespace keldo {

namespace {

constexpr int endingSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT};

}  // namespace

std::span<const int> endingSignalNumbers() { return endingSignals; }

void giveWayToEndingSignal() {
    sigset_t pending;
    if (::sigpending(&pending) != 0) return;
    for (int signal : endingSignals) {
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

}  // namespace keldo
