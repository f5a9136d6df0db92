// The terminal closed under a run: wherever the run waits, it ends as the hang-up asks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "support/child_process.h"
#include "support/scratch_dir.h"

namespace keldo {
namespace {

// Reads what `fd` gives until `text` has come or `timeoutMs` has passed (a safety limit).
bool readUntil(int fd, const std::string& text, std::string& output, int timeoutMs) {
    for (int waited = 0; output.find(text) == std::string::npos; waited += 50) {
        if (waited >= timeoutMs) return false;
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 50) <= 0) continue;
        char bytes[4096];
        const ssize_t got = ::read(fd, bytes, sizeof bytes);
        if (got <= 0) return false;
        output.append(bytes, static_cast<std::size_t>(got));
    }
    return true;
}

// After error 53 (no word list here) the exit prompt waits for a key; the terminal is then closed.
TEST(HangUp, TheTerminalClosedAtTheExitPromptEndsTheRun) {
    test::ScratchDir scratch;
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    test::ChildProcess child{::fork()};
    ASSERT_GE(child.pid(), 0);
    if (child.pid() == 0) {
        // A session of its own whose controlling terminal is the pseudo-terminal, as a terminal
        // window's shell gives it.
        ::setsid();
        ::ioctl(slave, TIOCSCTTY, 0);
        for (int fd = 0; fd <= 2; ++fd) ::dup2(slave, fd);
        ::close(master);
        ::close(slave);
        if (::chdir(scratch.path().c_str()) != 0) ::_exit(126);
        ::unsetenv("TERM");
        ::execl(KELDO_PROGRAM, "keldo", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(slave);
    std::string output;
    ASSERT_TRUE(readUntil(master, "Hit any key to return to system", output, 10'000)) << output;
    ::close(master);
    const std::optional<int> status = child.waitForExit(10'000);
    ASSERT_TRUE(status.has_value()) << "the run went on after its terminal was closed";
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 128 + SIGHUP);
}

}  // namespace
}  // namespace keldo
