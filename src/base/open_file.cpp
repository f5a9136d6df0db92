#include "base/open_file.h"

#include <sys/stat.h>
#include <unistd.h>

namespace keldo {

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.release();
    }
    return *this;
}

FileIdentity OpenFile::identity() const {
    struct stat status {};
    if (fd_ < 0 || ::fstat(fd_, &status) != 0) return {};
    return {status.st_dev, status.st_ino};
}

void OpenFile::close() noexcept {
    // A close interrupted by a signal has still released the descriptor on Linux: never retry it.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace keldo
