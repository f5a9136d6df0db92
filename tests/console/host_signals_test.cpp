// The held signals in the test process itself: they wait while the program works, arrive in the
// waits, and are put back as found at the end.
#include "console/linux/host_signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "base/run_error.h"

namespace keldo {
namespace {

class HostSignals : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::pipe(pipe_), 0);
        takeOverSignals();
    }
    void TearDown() override {
        handBackSignals();
        ::close(pipe_[0]);
        ::close(pipe_[1]);
    }
    int reader() const { return pipe_[0]; }
    int writer() const { return pipe_[1]; }

private:
    int pipe_[2] = {-1, -1};
};

TEST_F(HostSignals, AnEndingSignalWaitsForTheNextWaitAndEndsIt) {
    for (int signal : {SIGTERM, SIGHUP, SIGQUIT, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        ASSERT_EQ(::raise(signal), 0);  // held: the process goes on
        try {
            waitForInput(reader(), 1000);
            ADD_FAILURE() << "no EndingSignal";
        } catch (const EndingSignal& ending) {
            EXPECT_EQ(ending.number, signal);
        }
    }
}

TEST_F(HostSignals, ScreenSignalsWakeTheConsolesWait) {
    struct Case {
        int signal;
        WaitResult result;
    };
    for (Case c : {Case{SIGWINCH, WaitResult::resize}, Case{SIGCONT, WaitResult::resume}, Case{SIGTSTP, WaitResult::suspend}}) {
        SCOPED_TRACE(strsignal(c.signal));
        ASSERT_EQ(::raise(c.signal), 0);
        EXPECT_EQ(waitForInputOrSignal(reader(), 1000), c.result);
        EXPECT_EQ(waitForInputOrSignal(reader(), 0), WaitResult::timeout) << "reported twice";
    }
}

TEST_F(HostSignals, InputAndTimeout) {
    EXPECT_FALSE(waitForInput(reader(), 0));
    EXPECT_EQ(waitForInputOrSignal(reader(), 10), WaitResult::timeout);
    ASSERT_EQ(::write(writer(), "k", 1), 1);
    EXPECT_TRUE(waitForInput(reader(), -1));
    EXPECT_EQ(waitForInputOrSignal(reader(), -1), WaitResult::input);
    // The wait for the prompt's key takes a SIGWINCH and goes on waiting.
    ASSERT_EQ(::raise(SIGWINCH), 0);
    EXPECT_TRUE(waitForInput(reader(), 1000));
}

TEST_F(HostSignals, AWriteToAClosedPipeFailsInsteadOfKilling) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    errno = 0;
    EXPECT_EQ(::write(ends[1], "x", 1), -1);
    EXPECT_EQ(errno, EPIPE);
    ::close(ends[1]);
}

TEST(HostSignalsRelease, PutsTheMaskAndHandlersBackAndDropsWhatArrivedLate) {
    sigset_t before;
    ::sigprocmask(SIG_SETMASK, nullptr, &before);
    struct sigaction termBefore {};
    ::sigaction(SIGTERM, nullptr, &termBefore);

    takeOverSignals();
    ASSERT_EQ(::raise(SIGTERM), 0);
    handBackSignals();  // the run ended in order: the late SIGTERM does not kill it now

    sigset_t after;
    ::sigprocmask(SIG_SETMASK, nullptr, &after);
    for (int signal : {SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGTSTP, SIGCONT, SIGWINCH}) {
        EXPECT_EQ(sigismember(&after, signal), sigismember(&before, signal)) << strsignal(signal);
    }
    struct sigaction termAfter {};
    ::sigaction(SIGTERM, nullptr, &termAfter);
    EXPECT_EQ(termAfter.sa_handler, termBefore.sa_handler);
    sigset_t pending;
    sigpending(&pending);
    EXPECT_EQ(sigismember(&pending, SIGTERM), 0);
}

}  // namespace
}  // namespace keldo
