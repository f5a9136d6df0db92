// The terminal handed back at the end of a run: an ending signal that arrives after the last wait
// is held, and the terminal goes back as found, whatever came meanwhile.
#include "console/linux/terminal_session.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "console/headless_presenter.h"
#include "console/text_console.h"
#include "support/child_process.h"

namespace keldo {
namespace {

// What the child found wrong, as its exit code.
enum Finding { allWell = 0, noTerminal = 10, keysStillSignal, signalsNotTaken, modesNotBack, signalStillHeld, notDefault };

// In the child: a run's terminal on a pseudo-terminal, an ending signal raised as the run ends,
// then the hand-back. Gives what it found.
int endWithASignalPending() {
    int master = -1, slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return noTerminal;
    ::dup2(slave, STDIN_FILENO);
    ::dup2(slave, STDOUT_FILENO);
    termios found{};
    ::tcgetattr(STDIN_FILENO, &found);

    HeadlessPresenter headless;
    TextConsole console{headless};
    TerminalSession terminal;
    termios during{};
    ::tcgetattr(STDIN_FILENO, &during);
    if ((during.c_lflag & ISIG) != 0) return keysStillSignal;
    sigset_t blocked;
    ::sigprocmask(SIG_SETMASK, nullptr, &blocked);
    if (sigismember(&blocked, SIGTERM) != 1) return signalsNotTaken;

    // The run is past its last wait: the signal is held, not taken.
    ::raise(SIGTERM);
    terminal.handBack(console);

    termios after{};
    ::tcgetattr(STDIN_FILENO, &after);
    if (after.c_lflag != found.c_lflag || after.c_iflag != found.c_iflag) return modesNotBack;
    sigset_t pending;
    ::sigpending(&pending);
    if (sigismember(&pending, SIGTERM) == 1) return signalStillHeld;
    struct sigaction action {};
    ::sigaction(SIGTERM, nullptr, &action);
    if (action.sa_handler != SIG_DFL) return notDefault;
    return allWell;
}

TEST(TerminalSession, AnEndingSignalAtTheEndIsHeldAndTheTerminalGoesBackAsFound) {
    test::ChildProcess child = test::ChildProcess::fork();
    ASSERT_GE(child.pid(), 0);
    if (child.pid() == 0) ::_exit(endWithASignalPending());
    const std::optional<int> status = child.waitForExit(10'000);
    ASSERT_TRUE(status.has_value()) << "the child did not end";
    ASSERT_FALSE(WIFSIGNALED(*status)) << "killed by " << strsignal(WTERMSIG(*status));
    EXPECT_EQ(WEXITSTATUS(*status), allWell);
}

}  // namespace
}  // namespace keldo
