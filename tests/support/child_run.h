// A piece of a test run in a child process of its own, for what changes the whole process (a
// limit, a user, a mount namespace, an end without destructors): its end is the run error it
// raised and what it put into its report.
#pragma once

#include <functional>
#include <string>

namespace keldo::test {

// Exit codes of a child that did not end by a run error.
constexpr int childSetUpFailed = 250;
constexpr int childNotPermitted = 251;
constexpr int childThrew = 252;
// Not an exit code: the child had not ended by the deadline, and was killed.
constexpr int childTimedOut = 2000;

struct ChildEnd {
    // The run error the body raised, 0 for none, or one of the codes above; 1000 and the signal
    // for a child a signal ended; -1 when no child could be started.
    int code = -1;
    std::string report;  // what the body put into its report
};

// Runs `body(report)` in a child process (through the ChildProcess guard) and gives its end: the
// body's result as the exit code, or the number of a run error escaping it. A child that has not
// ended within `timeoutMs` is killed.
ChildEnd inChild(const std::function<int(std::string& report)>& body, int timeoutMs = 20000);

}  // namespace keldo::test
