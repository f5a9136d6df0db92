// The signals that end a run in order: every signal whose default action ends the process, sent
// from outside (SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGALRM, SIGUSR1, SIGXCPU from a CPU limit,
// SIGSYS, SIGTRAP, the real-time signals ...), but the crash signals and SIGPIPE and SIGXFSZ, which the run ignores so
// that failing writes come back as errors. They are held back while the program works and taken
// where it waits, so that they never cut a drawing or a write in half; every call that may wait
// (a write to a terminal, a pipe or a device, the open of a FIFO) gives way to them, and so does
// work that may run long (loading a large word list).
#pragma once

#include <sys/types.h>

#include <span>
#include <string_view>

namespace keldo {

// An ending signal arrived: the frame writes out the output log as far as it can, hands the
// terminal back and exits with 128 + number.
struct EndingSignal {
    int number;
};

// The ending signals, most urgent first.
std::span<const int> endingSignalNumbers();

// Throws EndingSignal when an ending signal is pending (held back and not yet taken), taking it.
// Costs one system call: meant for every few hundred kilobytes of work, not every byte.
void giveWayToEndingSignal();

// Writes all of `bytes` to `fd` as writeAll does (base/system_calls.h), but never waits in a
// write with an ending signal held back: it waits for room in poll(2), beside the ending signals
// that arrive, and gives a descriptor that is no regular file at most PIPE_BUF bytes a write, so
// that a pipe with room takes them without waiting. Throws EndingSignal when one arrives first.
// Returns 0 or the errno of the failing write; EAGAIN once the run stopped waiting and `fd` has
// no room. `bytes` is left holding what was not written, also when it throws.
int writeAllGivingWay(int fd, std::string_view& bytes);

// Waits until `fd` takes output, giving way to an ending signal (throws EndingSignal); at once
// once the run stopped waiting.
void awaitRoom(int fd);

// Waits until `fd` has input or its end, giving way to an ending signal (throws EndingSignal).
void awaitInput(int fd);

// Opens `path` as open(2) does; the open of a FIFO, which waits for a reader, and of a character
// device, which may wait for its line, give way to an ending signal (throws EndingSignal). The
// descriptor given is blocking, as open(2) would give it. -1 and errno on failure.
int openGivingWay(const char* path, int flags, mode_t mode);

// The run is ending: from now on nothing waits. writeAllGivingWay writes what finds room at once
// and an open that would wait fails with ENXIO; neither looks for signals any more.
void stopWaiting();

}  // namespace keldo
