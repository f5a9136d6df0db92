// The write that sends every byte, taken up again after a signal interrupted it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "base/open_file.h"
#include "base/system_calls.h"
#include "support/child_process.h"

namespace keldo {
namespace {

std::atomic<bool> handled{false};

// A handler of SIGUSR1 without SA_RESTART for the test's duration, so that the write it
// interrupts comes back with EINTR instead of being made again by the kernel.
class InterruptingSignal {
public:
    InterruptingSignal() {
        struct sigaction taking {};
        taking.sa_handler = [](int) { handled = true; };
        sigemptyset(&taking.sa_mask);
        taking.sa_flags = 0;
        ::sigaction(SIGUSR1, &taking, &previous_);
    }
    ~InterruptingSignal() { ::sigaction(SIGUSR1, &previous_, nullptr); }
    InterruptingSignal(const InterruptingSignal&) = delete;
    InterruptingSignal& operator=(const InterruptingSignal&) = delete;

private:
    struct sigaction previous_ {};
};

// A write into a full pipe sleeps in write(2); a signal lands there and the write comes back with
// EINTR having written nothing. writeAll makes it again, and every byte arrives once the pipe is
// read.
TEST(WriteAll, AWriteInterruptedByASignalIsMadeAgain) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    const OpenFile reader{ends[0]};
    OpenFile writer{ends[1]};
    // Full: a non-blocking write finds no more room, then the writer blocks again.
    ::fcntl(writer.fd(), F_SETFL, O_NONBLOCK);
    const std::string chunk(4096, 'f');
    std::size_t filled = 0;
    for (std::size_t piece : {chunk.size(), std::size_t{1}}) {
        for (ssize_t wrote; (wrote = ::write(writer.fd(), chunk.data(), piece)) > 0;) filled += static_cast<std::size_t>(wrote);
    }
    ::fcntl(writer.fd(), F_SETFL, 0);
    const std::string payload(10000, 'p');

    handled = false;
    const InterruptingSignal interrupting;
    const pid_t writerThread = static_cast<pid_t>(::syscall(SYS_gettid));
    const pthread_t self = ::pthread_self();
    bool sawItInWrite = false;
    std::string received;
    std::thread drain([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (test::waitingInCall(writerThread) != SYS_write && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        sawItInWrite = test::waitingInCall(writerThread) == SYS_write;
        ::pthread_kill(self, SIGUSR1);
        while (!handled && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Read until every byte is in, or the deadline: the writer never stays blocked.
        char bytes[4096];
        while (received.size() < filled + payload.size()) {
            pollfd readable{reader.fd(), POLLIN, 0};
            if (::poll(&readable, 1, 10000) <= 0) break;
            const ssize_t got = ::read(reader.fd(), bytes, sizeof bytes);
            if (got <= 0) break;
            received.append(bytes, static_cast<std::size_t>(got));
        }
    });
    const int failure = writeAll(writer.fd(), payload);
    // Given up, the write leaves the drain waiting for bytes that never come: its end is closed.
    if (failure != 0) writer.close();
    drain.join();
    EXPECT_TRUE(sawItInWrite) << "the signal was sent before the writer slept in write(2)";
    EXPECT_TRUE(handled) << "the signal was not taken";
    EXPECT_EQ(failure, 0) << "the interrupted write was given up";
    EXPECT_TRUE(received == std::string(filled, 'f') + payload) << "the bytes that arrived differ";
}

}  // namespace
}  // namespace keldo
