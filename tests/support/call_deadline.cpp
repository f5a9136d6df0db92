#include "support/call_deadline.h"

#include <pthread.h>
#include <sys/time.h>

namespace keldo::test {

namespace {

volatile sig_atomic_t alarmed = 0;

void noteAlarm(int) { alarmed = 1; }

}  // namespace

CallDeadline::CallDeadline(int seconds) {
    alarmed = 0;
    struct sigaction taking {};
    taking.sa_handler = noteAlarm;
    sigemptyset(&taking.sa_mask);
    taking.sa_flags = 0;  // no restart: the waiting call comes back with EINTR
    ::sigaction(SIGALRM, &taking, &previous_);
    // The code under test may hold signals back; this one must arrive.
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    ::pthread_sigmask(SIG_UNBLOCK, &alarm, &previousMask_);
    // At the deadline, then every tenth of a second: each call that waits after it is ended.
    const itimerval fromTheDeadline{{0, 100000}, {seconds, 0}};
    ::setitimer(ITIMER_REAL, &fromTheDeadline, nullptr);
}

CallDeadline::~CallDeadline() {
    const itimerval off{};
    ::setitimer(ITIMER_REAL, &off, nullptr);
    ::sigaction(SIGALRM, &previous_, nullptr);
    if (sigismember(&previousMask_, SIGALRM) == 1) {
        sigset_t alarm;
        sigemptyset(&alarm);
        sigaddset(&alarm, SIGALRM);
        ::pthread_sigmask(SIG_BLOCK, &alarm, nullptr);
    }
}

bool CallDeadline::passed() const { return alarmed != 0; }

}  // namespace keldo::test
