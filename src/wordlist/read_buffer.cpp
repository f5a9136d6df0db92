#include "wordlist/read_buffer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

#include "base/ending_signal.h"
#include "base/run_error.h"
#include "base/system_calls.h"
#include "wordlist/block_allocator.h"

namespace keldo {

namespace {

// The buffer starts on a page boundary: some processors copy file pages several times slower
// into a buffer that starts a few bytes past one.
constexpr std::align_val_t pageAlignment{4096};

}  // namespace

ReadBuffer::ReadBuffer(int fd, std::size_t size) : fd_(fd), size_(std::max<std::size_t>(size, 1)) {
    // A buffer larger than a regular file would only take pages that are never read into.
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        const auto fileSize = static_cast<std::uint64_t>(status.st_size);
        if (fileSize < size_) size_ = std::max<std::size_t>(static_cast<std::size_t>(fileSize), 1);
    }
    try {
        buffer_.reset(static_cast<char*>(::operator new(size_ + paddingSize, pageAlignment)));
    } catch (const std::bad_alloc&) {
        fatalError(error::outOfMemory, "no memory left for the file buffer");
    }
    block::prefault(buffer_.get(), size_ + paddingSize);
    startOver(fd);
}

ReadBuffer::ReadBuffer(std::string_view bytes) { startOver(bytes); }

void ReadBuffer::startOver(int fd) {
    fd_ = fd;
    next_ = limit_ = buffer_.get();
    std::memset(buffer_.get(), 0, paddingSize);
    ended_ = false;
}

void ReadBuffer::startOver(std::string_view bytes) {
    fd_ = -1;
    next_ = bytes.data();
    limit_ = next_ + bytes.size();
    ended_ = false;
}

void ReadBuffer::PageAlignedDelete::operator()(char* block) const noexcept { ::operator delete(block, pageAlignment); }

bool ReadBuffer::refill() {
    if (fd_ < 0) {
        // Bytes in memory are all there is.
        ended_ = true;
        return false;
    }
    // A list of gigabytes takes seconds to read: a run told to end meanwhile ends now.
    giveWayToEndingSignal();
    const ssize_t got = retryOnInterrupt([&] { return ::read(fd_, buffer_.get(), size_); });
    if (got < 0) fatalError(error::pathFileAccessError, "cannot be read: " + systemReason(errno));
    if (got == 0) {
        ended_ = true;
        return false;
    }
    next_ = buffer_.get();
    limit_ = next_ + got;
    std::memset(buffer_.get() + got, 0, paddingSize);
    return true;
}

}  // namespace keldo
