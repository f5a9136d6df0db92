// How a wait learns that a held-back signal arrived: the two calls of the platform it rests on,
// each answered once for each platform (base/linux/, base/web/).
#pragma once

#include <poll.h>
#include <signal.h>
#include <time.h>

namespace keldo {

// A descriptor that is readable while one of `signals`, held back, is pending, for poll(2);
// -1 where the platform has none (the waits then look with sigpending(2) now and then).
int pendingSignalsDescriptor(const sigset_t& signals);

// poll(2) with the signal mask `during` in force for the wait alone, as ppoll(2) does, so that a
// held-back signal it lets through ends the wait (-1 and EINTR) and is blocked again afterwards.
// `timeout` nullptr: no limit.
int pollWithSignalMask(pollfd* descriptors, nfds_t count, const timespec* timeout, const sigset_t& during);

}  // namespace keldo
