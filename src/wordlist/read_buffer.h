// The bytes of a word list as the item reader reads them: through a buffer of its own over a file
// descriptor, or from bytes in memory (a list that came through a pipe). The unread bytes are
// always followed by zero bytes, so that a search through them stops at their end and may look a
// little past it. Before each read of the file it gives way to an ending signal that is waiting
// (throws EndingSignal), so that a huge list can be left.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "wordlist/block_bits.h"

namespace keldo {

class ReadBuffer {
public:
    static constexpr std::size_t defaultSize = 128 * 1024;
    // The zero bytes that follow the unread bytes: one ends every search, the others may be read
    // by a search that looks at 64 bytes at once. Bytes in memory must come with them.
    static constexpr std::size_t paddingSize = 64;

    // Reads from `fd`, which stays owned by the caller, `size` bytes at a time (fewer when it is a
    // smaller regular file). Raises error::outOfMemory when the buffer does not fit in memory.
    ReadBuffer(int fd, std::size_t size);
    // Reads `bytes`, which are followed in memory by paddingSize zero bytes and outlive the buffer.
    explicit ReadBuffer(std::string_view bytes);

    // Reads from `fd` from its start (or `bytes`, as above), as a new buffer would, with the
    // memory of this one.
    void startOver(int fd);
    void startOver(std::string_view bytes);

    // The unread bytes, from next() up to limit(); paddingSize zero bytes follow them.
    const char* next() const { return next_; }
    const char* limit() const { return limit_; }
    // Takes the bytes before `p`, which lies between next() and limit().
    void moveTo(const char* p) { next_ = p; }
    void skip() { ++next_; }

    // True once the physical end of the file or a byte 1Ah was met: nothing is read any more.
    bool ended() const { return ended_; }
    // Ends the list at the next byte, a 1Ah.
    void end() { ended_ = true; }

    // Whether there are unread bytes, reading more once they are used up; false once the list
    // has ended. Raises error::pathFileAccessError when a read fails.
    bool haveBytes() { return !ended_ && (next_ != limit_ || refill()); }

    // The next byte without taking it; -1 at the end of the list. A 1Ah ends the list for good.
    int peek() {
        if (!haveBytes()) return -1;
        if (*next_ == endMark) {
            ended_ = true;
            return -1;
        }
        return static_cast<unsigned char>(*next_);
    }

private:
    // Refills the buffer once it is used up, before the list has ended; false at the physical end
    // of the file.
    bool refill();

    struct PageAlignedDelete {
        void operator()(char* block) const noexcept;
    };

    int fd_ = -1;  // -1 for bytes in memory
    std::size_t size_ = 0;
    // size_ bytes and paddingSize that always hold zero bytes right after the unread ones. None
    // for bytes in memory, which come with their padding.
    std::unique_ptr<char, PageAlignedDelete> buffer_;
    const char* next_ = nullptr;
    const char* limit_ = nullptr;
    bool ended_ = false;
};

}  // namespace keldo
