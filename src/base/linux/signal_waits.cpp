/*
 * Maps both signal waits straight onto Linux's signalfd and ppoll.
 */
#include "base/signal_waits.h"

#include <sys/signalfd.h>

namespace keldo {

int pendingSignalsDescriptor(const sigset_t& signals) { return ::signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK); }

int pollWithSignalMask(pollfd* descriptors, nfds_t count, const timespec* timeout, const sigset_t& during) {
    // The mask swap is atomic, so no signal slips in before the wait.
    return ::ppoll(descriptors, count, timeout, &during);
}

}  // namespace keldo
