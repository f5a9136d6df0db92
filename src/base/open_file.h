// An open file descriptor owned by one object: closed when the owner goes, on every end of the run.
#pragma once

#include <sys/types.h>

namespace keldo {

// What makes two names the same file: a symbolic link, a hard link and another spelling of one
// name all share it.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

class OpenFile {
public:
    OpenFile() = default;
    explicit OpenFile(int fd) : fd_(fd) {}
    OpenFile(OpenFile&& other) noexcept : fd_(other.release()) {}
    OpenFile& operator=(OpenFile&& other) noexcept;
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() { close(); }

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // The identity of the open file; a default identity when nothing is open.
    FileIdentity identity() const;
    // Closes the descriptor, if any. Never fails: there is nothing left to write out.
    void close() noexcept;
    int release() noexcept {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_ = -1;
};

}  // namespace keldo
