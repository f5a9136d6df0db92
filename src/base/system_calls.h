// The small plumbing every layer needs around the system calls: a call taken up again after a
// signal interrupted it, and a write that sends every byte.
#pragma once

#include <cerrno>
#include <string_view>

namespace keldo {

// Makes `call` (a system call giving -1 on failure) again while it fails with EINTR, and gives
// its last result. errno is as that call left it.
template <typename Call>
auto retryOnInterrupt(Call call) {
    decltype(call()) result;
    do {
        result = call();
    } while (result == -1 && errno == EINTR);
    return result;
}

// Writes all of `bytes` to `fd`: again after EINTR, and after a wait for room when the descriptor
// was left non-blocking. Returns 0 when every byte went, otherwise the errno of the failing write
// (ENOSPC when a write stored nothing). Async-signal-safe: write(2) and poll(2) only.
int writeAll(int fd, std::string_view bytes);

}  // namespace keldo
