// A child process a test started, ended and reaped when the test is done with it, whatever
// assertion failed on the way: no test leaves a process running.
#pragma once

#include <sys/types.h>

#include <optional>

namespace keldo::test {

class ChildProcess {
public:
    // Takes over `pid` (from fork(2)); a negative one stands for none.
    explicit ChildProcess(pid_t pid) : pid_(pid) {}
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // Kills the child (SIGKILL) and reaps it, unless it has been reaped already.
    ~ChildProcess();

    pid_t pid() const { return pid_; }
    // Waits at most `timeoutMs` for the child to end and reaps it: its wait status, or nothing
    // when it did not end in time (a safety limit, never a measurement). It is then killed and
    // reaped.
    std::optional<int> waitForExit(int timeoutMs);
    // Waits at most `timeoutMs` for the child to stop (a child that ptrace(2) traces stops at
    // every event of its tracing): the wait status of the stop; nothing when it ended meanwhile
    // (waitForExit then gives how) or did not stop in time.
    std::optional<int> waitForStop(int timeoutMs);
    // Whether the child is asleep (state S in /proc), waiting for something.
    bool asleep() const;
    // The number of the system call the child waits in, as waitingInCall(pid) tells it.
    long waitingInCall() const;

private:
    pid_t pid_;
    std::optional<int> ended_;  // the wait status, once reaped
};

// The number of the system call process `pid` waits in (from /proc/PID/syscall), -1 when it
// runs or cannot be told: for a child of this test, a process it may trace, or one of its own
// threads by its thread id.
long waitingInCall(pid_t pid);

}  // namespace keldo::test
