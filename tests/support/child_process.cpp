#include "support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

namespace keldo::test {

namespace {

int reap(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// The keeper of `group`: a process in the group, a child of the test, that waits for the test's
// end and then kills the group. Being in the group, it keeps the group's number from being used
// again until the guard has killed the group and reaped it. It holds none of the test's files,
// so that it keeps no pipe of the child's open.
pid_t startKeeper(pid_t group) {
    const pid_t test = ::getpid();
    sigset_t testEnded;
    sigemptyset(&testEnded);
    sigaddset(&testEnded, SIGUSR1);
    const pid_t keeper = ::fork();
    if (keeper < 0) throw std::runtime_error("fork failed");
    if (keeper == 0) {
        if (::setpgid(0, group) != 0 && ::getpgrp() != group) ::_exit(1);
        ::sigprocmask(SIG_BLOCK, &testEnded, nullptr);
        ::prctl(PR_SET_PDEATHSIG, SIGUSR1);
        const int null = ::open("/dev/null", O_RDWR);
        for (int fd = 0; fd <= 2; ++fd) ::dup2(null, fd);
        ::close_range(3, UINT_MAX, 0);
        int taken = 0;
        if (::getppid() == test) ::sigwait(&testEnded, &taken);
        ::kill(-group, SIGKILL);
        ::_exit(0);
    }
    // On both sides, so that the keeper is in the group whichever runs first.
    ::setpgid(keeper, group);
    return keeper;
}

}  // namespace

void endWithParent(pid_t parent) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have gone before the call.
    if (::getppid() != parent) ::raise(SIGKILL);
}

ChildProcess ChildProcess::fork() {
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) endWithParent(parent);
    return ChildProcess(pid);
}

ChildProcess ChildProcess::forkGroup() {
    ChildProcess child = fork();
    if (child.inChild()) {
        ::setpgid(0, 0);
        return child;
    }
    // On both sides, so that the group is there whichever runs first.
    ::setpgid(child.pid_, child.pid_);
    child.group_ = true;
    child.keeper_ = startKeeper(child.pid_);
    return child;
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      ended_(other.ended_),
      group_(other.group_),
      keeper_(std::exchange(other.keeper_, -1)) {}

ChildProcess::~ChildProcess() { finish(); }

void ChildProcess::finish() {
    if (pid_ <= 0) return;
    // While the keeper lives the group is there, and its number is the group's alone.
    if (group_ && keeper_ > 0) {
        ::kill(-pid_, SIGKILL);
    } else if (!ended_) {
        ::kill(pid_, SIGKILL);
    }
    if (!ended_) ended_ = reap(pid_);
    if (keeper_ > 0) reap(std::exchange(keeper_, -1));
}

std::optional<int> ChildProcess::waitForExit(int timeoutMs) {
    if (pid_ <= 0 || ended_) {
        finish();
        return ended_;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    for (;;) {
        const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
        if (ended == pid_ && (WIFEXITED(status) || WIFSIGNALED(status))) {
            ended_ = status;
            finish();
            return status;
        }
        if (std::chrono::steady_clock::now() > deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    finish();
    return std::nullopt;
}

std::optional<int> ChildProcess::waitForStop(int timeoutMs) {
    if (pid_ <= 0 || ended_) return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    for (;;) {
        const pid_t changed = ::waitpid(pid_, &status, WNOHANG | WUNTRACED);
        if (changed == pid_ && WIFSTOPPED(status)) return status;
        if (changed == pid_ && (WIFEXITED(status) || WIFSIGNALED(status))) {
            ended_ = status;
            finish();
            return std::nullopt;
        }
        if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool ChildProcess::asleep() const {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string pidField, command, state;
    stat >> pidField >> command >> state;
    return state == "S";
}

long ChildProcess::waitingInCall() const { return test::waitingInCall(pid_); }

long waitingInCall(pid_t pid) {
    std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
    // Parsing "running" stores 0, a real call number on x86-64, so the stream is tested, not the
    // value.
    long number = -1;
    // "running", or the call's number and arguments.
    if (!(syscall >> number)) return -1;
    return number;
}

}  // namespace keldo::test
