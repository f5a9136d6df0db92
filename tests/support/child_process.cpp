/*
 * Watches over one forked child through waitpid and /proc. The timed waits poll with WNOHANG and
 * short sleeps until a steady-clock deadline. They share `ended_` with the destructor: once a wait
 * has reaped the child, its status is kept there and no further kill or waitpid follows.
 */
#include "support/child_process.h"

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace keldo::test {

ChildProcess::~ChildProcess() {
    // A reaped pid may already belong to another process, so it must not be signalled.
    if (pid_ <= 0 || ended_) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
}

std::optional<int> ChildProcess::waitForExit(int timeoutMs) {
    // A call after a timeout returns the status collected below, not nothing again.
    if (pid_ <= 0 || ended_) return ended_;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    for (;;) {
        const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
        // A traced child's stops are reported even without WUNTRACED; they are passed over and the
        // polling goes on.
        if (ended == pid_ && (WIFEXITED(status) || WIFSIGNALED(status))) {
            ended_ = status;
            return status;
        }
        if (std::chrono::steady_clock::now() > deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    ended_ = status;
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
