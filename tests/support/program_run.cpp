/*
 * Runs a program in a process group of its own with a pipe on each standard stream, and serves the
 * three pipes from one poll loop until both outputs have closed or the time limit has passed. The
 * child's guard then gives the wait status, which is turned into an exit code or a signal. The
 * other functions name the program and its sample list, prepare the environment for a known clock,
 * and look up a process's open files in /proc.
 */
#include "support/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <stdexcept>

#include "base/quoted.h"
#include "support/child_process.h"

namespace keldo::test {

std::filesystem::path keldoProgram() { return KELDO_PROGRAM; }

std::string builtSampleList() {
    // canonical resolves the links on the way to the file, and throws when it does not exist.
    return quotedName(std::filesystem::canonical(std::filesystem::path(KELDO_SOURCE_DIR) / "data" / "KELDO.DAT").string());
}

std::vector<std::string> fixedClock(const std::string& timeOfDay) {
    // The "@" has libfaketime start the clock at this time and let it run on, instead of holding
    // it still.
    std::vector<std::string> environment{"LD_PRELOAD=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1",
                                         "FAKETIME=@2026-12-22 " + timeOfDay, "TZ=UTC"};
    // Under AddressSanitizer the preloaded clock library stands before the sanitizer's runtime,
    // which it would otherwise refuse.
    const char* sanitizerOptions = std::getenv("ASAN_OPTIONS");
    // Options already set are kept and this one is added behind them: "a=1" becomes
    // "a=1:verify_asan_link_order=0".
    environment.push_back(std::string("ASAN_OPTIONS=") + (sanitizerOptions ? sanitizerOptions : "") +
                          ":verify_asan_link_order=0");
    return environment;
}

ProgramResult runKeldo(const std::filesystem::path& directory, const std::vector<std::string>& arguments,
                       const std::string& input, const std::vector<std::string>& environment) {
    return runProgram(keldoProgram(), directory, arguments, input, environment);
}

ProgramResult runProgram(const std::filesystem::path& programPath, const std::filesystem::path& directory,
                         const std::vector<std::string>& arguments, const std::string& input,
                         const std::vector<std::string>& environment, std::chrono::seconds timeLimit) {
    int in[2], out[2], err[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) throw std::runtime_error("pipe failed");
    const std::string program = programPath.string();
    std::vector<std::string> argumentCopies{program};
    argumentCopies.insert(argumentCopies.end(), arguments.begin(), arguments.end());

    // A program that ends before it reads all its input closes the pipe the input goes to: the
    // write is then refused (EPIPE) instead of ending the test. The child starts with the
    // disposition it would have had.
    struct sigaction ignore {}, found {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &found);
    // Restores the test's own SIGPIPE handling on every way out, also when the fork throws.
    struct PutBack {
        struct sigaction& found;
        ~PutBack() { ::sigaction(SIGPIPE, &found, nullptr); }
    } putBack{found};

    ChildProcess child = ChildProcess::forkGroup();
    if (child.inChild()) {
        ::sigaction(SIGPIPE, &found, nullptr);
        // Without a controlling terminal: nothing the program does reaches the terminal the tests
        // run in, and a run that would take its keys there finds none.
        const int terminal = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        // The open fails when the tests have no controlling terminal; there is then nothing to
        // give up.
        if (terminal >= 0) {
            ::ioctl(terminal, TIOCNOTTY);
            ::close(terminal);
        }
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        // The copies on 0 to 2 are enough. If the child kept the write end of its own input, it
        // would not see the end of that input.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
        if (::chdir(directory.c_str()) != 0) ::_exit(126);
        // putenv keeps the pointer and copies nothing; the entries last until exec replaces the
        // process.
        for (const std::string& entry : environment) ::putenv(const_cast<char*>(entry.c_str()));
        std::vector<char*> argv;
        for (std::string& argument : argumentCopies) argv.push_back(argument.data());
        argv.push_back(nullptr);
        ::execvp(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);

    ProgramResult result;
    std::size_t sent = 0;
    int inputFd = in[1];
    // With nothing to send, the program finds the end of its input at once.
    if (input.empty()) {
        ::close(inputFd);
        inputFd = -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeLimit;
    int openOutputs = 2;
    // Each poll waits at most a second, so the limit is noticed up to about a second late.
    while (openOutputs > 0 && std::chrono::steady_clock::now() < deadline) {
        pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {inputFd, POLLOUT, 0}};
        if (::poll(fds, inputFd >= 0 ? 3 : 2, 1000) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            // A closed output is -1 here, which poll passes over. After EINTR the revents are
            // still 0, so nothing is read.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                (i == 0 ? result.output : result.errors).append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                (i == 0 ? out[0] : err[0]) = -1;
                --openOutputs;
            }
        }
        if (inputFd >= 0 && fds[2].revents != 0) {
            // An event without POLLOUT means the reading end has gone; it counts as a failed write
            // and closes the input.
            const ssize_t wrote = (fds[2].revents & POLLOUT) ? ::write(inputFd, input.data() + sent, input.size() - sent) : -1;
            if (wrote > 0) sent += static_cast<std::size_t>(wrote);
            if (wrote < 0 || sent == input.size()) {
                ::close(inputFd);
                inputFd = -1;
            }
        }
    }
    if (inputFd >= 0) ::close(inputFd);
    // The guard ends whatever the program started and left behind, once the program has ended.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // With an output still open the time is used up (or poll failed), so the child gets no further
    // wait; otherwise it has what is left of the limit to end.
    const std::optional<int> status = child.waitForExit(openOutputs > 0 ? 0 : static_cast<int>(std::max<long>(0, left.count())));
    for (int fd : {out[0], err[0]}) {
        if (fd >= 0) ::close(fd);
    }
    // A program that ended while something it started held an output open past the limit counts as
    // timed out too, though its exit code is known.
    result.timedOut = openOutputs > 0 || !status;
    if (!status) {
        // No status means that the guard gave up waiting and killed the child with SIGKILL.
        result.signal = SIGKILL;
    } else if (WIFEXITED(*status)) {
        result.exitCode = WEXITSTATUS(*status);
    } else if (WIFSIGNALED(*status)) {
        result.signal = WTERMSIG(*status);
    }
    return result;
}

bool holdsOpen(pid_t pid, const std::filesystem::path& path) {
    std::error_code failed;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", failed)) {
        // The link's text is compared, so `path` has to be absolute and free of links. For a
        // process that is gone the listing is empty and the answer is false.
        if (std::filesystem::read_symlink(entry.path(), failed) == path) return true;
    }
    return false;
}

}  // namespace keldo::test
