#include "wordlist/list_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string_view>

#include "base/run_error.h"

namespace keldo {

namespace {

constexpr std::string_view listFileName = "KELDO.DAT";

char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// DOS folds a to z only; bytes outside ASCII are compared as they are.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upperAscii(a[i]) != upperAscii(b[i])) return false;
    }
    return true;
}

// The one name in `directory` that spells KELDO.DAT in other cases. Two or more such names
// (keldo.dat beside Keldo.Dat) are taken as no match: a case-blind system would see one file, and
// picking one of them by chance could load a list the user never meant.
std::optional<std::string> caseVariant(const std::string& directory) {
    std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(directory.c_str()), ::closedir);
    if (!folder) return std::nullopt;
    std::optional<std::string> found;
    while (const dirent* entry = ::readdir(folder.get())) {
        const std::string_view name = entry->d_name;
        if (name == listFileName || !equalsIgnoringCase(name, listFileName)) continue;
        if (found) return std::nullopt;
        found = std::string(name);
    }
    return found;
}

int openForReading(const std::string& path) {
    // Non-blocking, so that a FIFO of that name cannot hold the open; it is refused below anyway.
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    return fd;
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
    int fd = openForReading(folder + "/" + std::string(listFileName));
    if (fd < 0 && errno == ENOENT) {
        if (const std::optional<std::string> name = caseVariant(folder)) {
            fd = openForReading(folder + "/" + *name);
        } else {
            errno = ENOENT;
        }
    }
    if (fd < 0) openFailed(errno);
    OpenFile file(fd);

    // Only a regular file is a word list: a directory cannot be read, and a device or a pipe
    // could feed the reader without end or be read only once.
    struct stat status {};
    if (::fstat(file.fd(), &status) != 0 || !S_ISREG(status.st_mode)) fatalError(error::pathFileAccessError);
    return file;
}

}  // namespace keldo
