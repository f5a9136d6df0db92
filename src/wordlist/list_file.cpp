#include "wordlist/list_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string_view>

#include "base/name_lookup.h"
#include "base/run_error.h"
#include "base/system_calls.h"

namespace keldo {

namespace {

constexpr std::string_view listFileName = "KELDO.DAT";

int openForReading(const std::string& path) {
    // Non-blocking, so that a FIFO of that name cannot hold the open; it is refused below anyway.
    return retryOnInterrupt([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK); });
}

[[noreturn]] void openFailed(int reason) {
    switch (reason) {
    case EACCES:
    case EPERM:
    case EISDIR:
    case ENOTDIR:
        fatalError(error::pathFileAccessError);
    default:
        fatalError(error::fileNotFound);
    }
}

}  // namespace

OpenFile openWordListFile(const std::string& directory) {
    const std::string folder = directory.empty() ? std::string(".") : directory;
    const int fd = openForReading(lookUpName(folder + "/" + std::string(listFileName), NameUse::reading));
    if (fd < 0) openFailed(errno);
    OpenFile file(fd);

    // Only a regular file is a word list: a directory cannot be read, and a device or a pipe
    // could feed the reader without end or be read only once.
    struct stat status {};
    if (::fstat(file.fd(), &status) != 0 || !S_ISREG(status.st_mode)) fatalError(error::pathFileAccessError);
    return file;
}

}  // namespace keldo
