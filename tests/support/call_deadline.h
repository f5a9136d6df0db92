// A deadline for the calls of a test that must not wait (a lock asked for without waiting, a
// read of what a child has sent already): when one of them still waits after `seconds`, SIGALRM,
// taken without SA_RESTART, makes it fail with EINTR, so that the test fails there instead of
// hanging the suite; so does every call that waits after it (the alarm comes again every tenth
// of a second), though a call made again and again after EINTR is never ended. For a test of one
// thread; one at a time.
#pragma once

#include <signal.h>

namespace keldo::test {

class CallDeadline {
public:
    explicit CallDeadline(int seconds);
    CallDeadline(const CallDeadline&) = delete;
    CallDeadline& operator=(const CallDeadline&) = delete;
    // Disarms the alarm and puts back the handler found, and SIGALRM held back if it was.
    ~CallDeadline();

    // Whether the deadline passed (and a waiting call was interrupted).
    bool passed() const;

private:
    struct sigaction previous_ {};
    sigset_t previousMask_{};  // the thread's signal mask as found
};

}  // namespace keldo::test
