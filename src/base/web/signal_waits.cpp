#include "base/signal_waits.h"

namespace keldo {

// A page receives no signals: nothing is ever pending, and a wait has no signal to let through.

int pendingSignalsDescriptor(const sigset_t& signals) {
    static_cast<void>(signals);
    return -1;
}

int pollWithSignalMask(pollfd* descriptors, nfds_t count, const timespec* timeout, const sigset_t& during) {
    static_cast<void>(during);
    // Rounded up: a wait cut to 0 would spin until its deadline.
    const int timeoutMs =
        timeout == nullptr ? -1 : static_cast<int>(timeout->tv_sec * 1000 + (timeout->tv_nsec + 999999) / 1000000);
    return ::poll(descriptors, count, timeoutMs);
}

}  // namespace keldo
