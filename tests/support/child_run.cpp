/*
 * Runs a body in a forked child and brings back two things by separate ways: its result as the
 * exit status, and its report through a pipe. The child writes the report only once the body has
 * returned or thrown; the parent reads until the pipe closes or time runs out, then waits for the
 * end.
 */
#include "support/child_run.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string_view>

#include "base/deadline.h"
#include "base/open_file.h"
#include "base/run_error.h"
#include "support/child_process.h"

namespace keldo::test {

namespace {

// In the child: the body's end as an exit code, its report sent on `channel`. Never returns.
[[noreturn]] void runBody(const std::function<int(std::string&)>& body, int channel) {
    std::string report;
    int code = 0;
    try {
        // An exit status keeps only the low eight bits: 7 arrives as 7, but 256 would arrive as 0.
        code = body(report);
    } catch (const RunError& failure) {
        code = failure.number;
    } catch (...) {
        code = childThrew;
    }
    std::string_view left = report;
    while (!left.empty()) {
        const ssize_t written = ::write(channel, left.data(), left.size());
        if (written <= 0) break;
        left.remove_prefix(static_cast<std::size_t>(written));
    }
    ::_exit(code);
}

}  // namespace

ChildEnd inChild(const std::function<int(std::string& report)>& body, int timeoutMs) {
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0) return {};
    OpenFile from{channel[0]};
    OpenFile to{channel[1]};
    ChildProcess child = ChildProcess::fork();
    if (child.pid() < 0) return {};
    if (child.pid() == 0) {
        from.close();
        runBody(body, to.fd());
    }
    // The report ends when the child's end of the channel closes.
    to.close();
    // One deadline covers both the reading and the wait for the end.
    const Deadline deadline(timeoutMs);
    ChildEnd end;
    char bytes[4096];
    for (;;) {
        pollfd readable{from.fd(), POLLIN, 0};
        const int ready = ::poll(&readable, 1, deadline.leftMs());
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        const ssize_t got = ::read(from.fd(), bytes, sizeof bytes);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        end.report.append(bytes, static_cast<std::size_t>(got));
    }
    const std::optional<int> status = child.waitForExit(deadline.leftMs());
    if (!status) {
        end.code = childTimedOut;
    } else {
        // Signals stand above the exit codes, which end at 255: SIGKILL (9) gives 1009.
        end.code = WIFEXITED(*status) ? WEXITSTATUS(*status) : 1000 + WTERMSIG(*status);
    }
    return end;
}

}  // namespace keldo::test
