/*
 * Repeats write(2) on the shrinking rest until nothing remains or an error ends it.
 */
#include "base/system_calls.h"

#include <poll.h>
#include <unistd.h>

namespace keldo {

int writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
            continue;
        }
        // A zero return sets no errno, and trying again could spin forever.
        if (written == 0) return ENOSPC;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // The result of poll goes unchecked: the next write reports any error.
            pollfd writable{fd, POLLOUT, 0};
            ::poll(&writable, 1, -1);
            continue;
        }
        return errno;
    }
    return 0;
}

}  // namespace keldo
