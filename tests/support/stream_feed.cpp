/*
 * Feeds given bytes through a pipe or a named FIFO from a forked child, so that a full pipe blocks
 * the child and not the test.
 */
#include "support/stream_feed.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <utility>

namespace keldo::test {

StreamFeed::StreamFeed(std::string_view bytes) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    reader_ = ends[0];
    // The fork must come before the parent closes its write end; with that copy closed, the reader
    // sees the end once the child exits.
    startWriter({}, ends[1], bytes);
    ::close(ends[1]);
}

StreamFeed::StreamFeed(const std::filesystem::path& fifo, std::string_view bytes) {
    if (::mkfifo(fifo.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
    startWriter(fifo, -1, bytes);
}

void StreamFeed::startWriter(const std::filesystem::path& fifo, int writer, std::string_view bytes) {
    ChildProcess child = ChildProcess::fork();
    if (!child.inChild()) {
        writer_.emplace(std::move(child));
        return;
    }
    ::signal(SIGPIPE, SIG_DFL);
    // Were this inherited read end kept, a child blocked on a full pipe would get no SIGPIPE when
    // the test closes its own.
    if (reader_ >= 0) ::close(reader_);
    // Opening a FIFO for writing waits for a reader, so it happens in the child.
    const int fd = writer >= 0 ? writer : ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) ::_exit(1);
    for (std::size_t sent = 0; sent < bytes.size();) {
        const ssize_t wrote = ::write(fd, bytes.data() + sent, bytes.size() - sent);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) ::_exit(1);
        sent += static_cast<std::size_t>(wrote);
    }
    ::_exit(0);
}

StreamFeed::~StreamFeed() {
    if (reader_ >= 0) ::close(reader_);
}

}  // namespace keldo::test
