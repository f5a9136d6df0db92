#include "wordlist/list_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "base/ending_signal.h"
#include "base/name_lookup.h"
#include "base/program_place.h"
#include "base/quoted.h"
#include "base/run_error.h"
#include "base/system_calls.h"
#include "wordlist/item_reader.h"

namespace keldo {

namespace {

int openForReading(const std::string& path) {
    // Non-blocking, so that a FIFO cannot hold the open until a writer comes: readStream waits for
    // its bytes, giving way to an ending signal. A regular file reads the same either way.
    return retryOnInterrupt([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK); });
}

ErrorNumber openFailure(int reason) {
    switch (reason) {
    case EACCES:
    case EPERM:
    case EISDIR:
    case ENOTDIR:
        return error::pathFileAccessError;
    default:
        return error::fileNotFound;
    }
}

// The folder `directory` as an absolute path, for the user to see where the list was looked for.
std::string absoluteFolder(const std::string& directory) {
    const std::string resolved = resolvedPath(directory);
    return resolved.empty() ? directory : resolved;
}

// What to do about a missing list: copy the sample list here or name it, when the program has one.
std::string missingListAdvice() {
    const std::string folder = programFolder();
    const std::string sample = folder.empty() ? std::string() : sampleListBeside(folder);
    if (sample.empty()) return "write one there, a word a line, or name one with keldo --list FILE";
    return "copy the sample list " + quotedName(sample) + " here, or run keldo --list " + quotedName(sample);
}

// The entries of `folder` whose names equal KELDO.DAT ignoring case, in order.
std::vector<std::string> caseVariants(const std::string& folder) {
    std::vector<std::string> names;
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), ::closedir);
    if (!listing) return names;
    while (const dirent* entry = ::readdir(listing.get())) {
        if (equalsIgnoringCase(entry->d_name, defaultListName)) names.emplace_back(entry->d_name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// What the user can do about a list that cannot be opened for `reason`, after "; ", or nothing.
std::string openAdvice(int reason, std::string_view path) {
    if (reason == EACCES) return "; make it readable (chmod u+r " + quotedName(path) + ") or ask its owner to";
    return {};
}

// The status of the open `file`; a folder is no word list. `named`: the list was named with
// --list, rather than found as KELDO.DAT.
struct stat readableStatus(const OpenFile& file, std::string_view shownAs, bool named) {
    struct stat status {};
    const std::string name = quotedName(shownAs);
    if (::fstat(file.fd(), &status) != 0) fatalError(error::pathFileAccessError, name + ": " + systemReason(errno));
    if (S_ISDIR(status.st_mode)) {
        fatalError(error::pathFileAccessError,
                   name + ": is a folder, not a word list; " +
                       (named ? "name a file in it, as in --list " + quotedName(std::string(shownAs) + "/" + defaultListName)
                              : "name the list to read with --list FILE"));
    }
    return status;
}

// KELDO.DAT is read as a regular file only, as it always was: a device or a pipe of that name
// would be read only once, or without end.
void requireRegularFile(const OpenFile& file, std::string_view shownAs) {
    if (!S_ISREG(readableStatus(file, shownAs, false).st_mode)) {
        fatalError(error::pathFileAccessError,
                   quotedName(shownAs) + ": is not a regular file; --list reads a pipe or a device");
    }
}

// Whether the folder holds an entry at `path` (a link is one, whatever it leads to).
bool entryExists(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

// Where the stream's bytes grow to first.
constexpr std::size_t firstStreamRoom = 64 * 1024;

}  // namespace

std::string sampleListBeside(const std::string& programFolder) {
    for (const char* place : {"/../share/keldo/", "/"}) {
        const std::string found = resolvedPath(programFolder + place + defaultListName);
        struct stat status {};
        if (!found.empty() && ::stat(found.c_str(), &status) == 0 && S_ISREG(status.st_mode)) return found;
    }
    return {};
}

OpenFile openWordListFile(const std::string& directory) {
    const std::string folder = directory.empty() ? std::string(".") : directory;
    const std::string path = lookUpName(folder + "/" + defaultListName, NameUse::reading);
    const int fd = openForReading(path);
    if (fd < 0) {
        const int reason = errno;
        const ErrorNumber number = openFailure(reason);
        // Only a list that is not there at all is missing: a link to nothing, a loop of links or
        // a name too long is said as the open said it.
        if (reason == ENOENT && !entryExists(path)) {
            // Several lists that differ only in case: none is taken, and the user is to choose.
            if (const std::vector<std::string> variants = caseVariants(folder); variants.size() > 1) {
                std::string names;
                for (const std::string& name : variants) names += (names.empty() ? "" : ", ") + quotedName(name);
                fatalError(number, std::string(defaultListName) + ": several files in " + quotedName(absoluteFolder(folder)) +
                                       " differ from that name only in case (" + names + "); rename the one to read to " +
                                       std::string(defaultListName));
            }
            fatalError(number, std::string(defaultListName) + ": no word list in " + quotedName(absoluteFolder(folder)) +
                                   "; " + missingListAdvice());
        }
        fatalError(number, std::string(defaultListName) + ": " + systemReason(reason) + openAdvice(reason, defaultListName));
    }
    OpenFile file(fd);
    requireRegularFile(file, defaultListName);
    return file;
}

OpenFile openWordListPath(const std::string& path) {
    const int fd = openForReading(path);
    if (fd < 0) {
        const int reason = errno;
        fatalError(openFailure(reason), quotedName(path) + ": " + systemReason(reason) + openAdvice(reason, path));
    }
    OpenFile file(fd);
    readableStatus(file, path, true);
    return file;
}

bool isRegularFile(const OpenFile& file) {
    struct stat status {};
    return ::fstat(file.fd(), &status) == 0 && S_ISREG(status.st_mode);
}

StreamBytes readStream(int fd, std::size_t most) {
    StreamBytes stream;
    std::size_t room = 0;
    for (;;) {
        if (stream.size_ == room) {
            if (room == most) {
                fatalError(error::outOfStringSpace,
                           "more than " + std::to_string(most) + " bytes, more than a list may take");
            }
            room = room == 0 ? std::min(firstStreamRoom, most) : room > most / 2 ? most : 2 * room;
            // Large blocks grow by moving their pages, not their bytes.
            char* grown = static_cast<char*>(std::realloc(stream.data_.get(), room + ItemReader::paddingSize));
            if (grown == nullptr) {
                fatalError(error::outOfStringSpace, "no memory left for the list after " + std::to_string(stream.size_) +
                                                        " bytes of it");
            }
            static_cast<void>(stream.data_.release());
            stream.data_.reset(grown);
        }
        // A pipe or a terminal may hold nothing yet: the wait is where an ending signal ends it.
        awaitInput(fd);
        const ssize_t got = ::read(fd, stream.data_.get() + stream.size_, room - stream.size_);
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            fatalError(error::pathFileAccessError, "cannot be read: " + systemReason(errno));
        }
        if (got == 0) break;
        stream.size_ += static_cast<std::size_t>(got);
    }
    std::memset(stream.data_.get() + stream.size_, 0, ItemReader::paddingSize);
    return stream;
}

}  // namespace keldo
