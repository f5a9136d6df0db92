// A child process a test started, ended and reaped when the test is done with it, whatever
// assertion failed on the way: no test leaves a process running. A child started by fork() or
// forkGroup() here goes even when the test process itself is killed (at ctest's time limit, say).
#pragma once

#include <sys/types.h>

#include <optional>

namespace keldo::test {

class ChildProcess {
public:
    // Takes over `pid` (from fork(2)); a negative one stands for none.
    explicit ChildProcess(pid_t pid) : pid_(pid) {}
    // Forks. In the parent, the guard of the child; in the child, a guard of none, whose
    // inChild() holds. The child is killed (SIGKILL) when the test's thread that forked it ends,
    // however it ends, so call it from the test's own thread. Throws when the fork fails.
    static ChildProcess fork();
    // fork(), the child in a process group of its own that the guard ends whole: what the child
    // started and left in its group is killed once the child has ended and been waited for, when
    // waitForExit gives up, when the guard goes, and when the test process ends, however it ends
    // (a small keeper process in the group, which also keeps the group's number from being taken
    // by another, sees to that last).
    static ChildProcess forkGroup();
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // Kills the child (SIGKILL), or its group, and reaps it, unless it has been reaped already.
    ~ChildProcess();

    pid_t pid() const { return pid_; }
    bool inChild() const { return pid_ == 0; }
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
    // Kills what is left (the child, or its whole group) and reaps the child and the keeper.
    void finish();

    pid_t pid_;
    std::optional<int> ended_;  // the wait status, once reaped
    bool group_ = false;        // the child leads a group of its own, ended with it
    pid_t keeper_ = -1;         // the group's keeper, until reaped
};

// For a child just forked by code that reaps it itself: has the child killed (SIGKILL) when the
// process `parent` (its parent's pid, taken before the fork) ends, as ChildProcess::fork() does.
// Called in the child; async-signal-safe.
void endWithParent(pid_t parent);

// The number of the system call process `pid` waits in (from /proc/PID/syscall), -1 when it
// runs or cannot be told: for a child of this test, a process it may trace, or one of its own
// threads by its thread id.
long waitingInCall(pid_t pid);

}  // namespace keldo::test
