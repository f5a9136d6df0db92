// A list that comes through a stream: a child process writes the bytes into a pipe or a FIFO and
// closes it, so that a list of any size passes without the test waiting on a full pipe. The child
// is killed and reaped when the feed goes, whatever it was doing (a FIFO nobody opened holds its
// open for good), and killed when the test process ends first.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "support/child_process.h"

namespace keldo::test {

class StreamFeed {
public:
    // A pipe: fd() is its reading end, owned by the feed.
    explicit StreamFeed(std::string_view bytes);
    // The FIFO `fifo` (made here, in a scratch folder): the child opens it for writing.
    StreamFeed(const std::filesystem::path& fifo, std::string_view bytes);
    StreamFeed(const StreamFeed&) = delete;
    StreamFeed& operator=(const StreamFeed&) = delete;
    ~StreamFeed();

    int fd() const { return reader_; }

private:
    void startWriter(const std::filesystem::path& fifo, int writer, std::string_view bytes);

    int reader_ = -1;
    std::optional<ChildProcess> writer_;
};

}  // namespace keldo::test
