#include "wordlist/list_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "base/name_lookup.h"
#include "base/quoted.h"
#include "base/run_error.h"
#include "base/system_calls.h"

namespace keldo {

namespace {

int openForReading(const std::string& path) {
    // Non-blocking, so that a FIFO of that name cannot hold the open; it is refused below anyway.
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

// `path` made absolute with every link resolved; empty when it does not exist.
std::string resolvedPath(const std::string& path) {
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

// The folder `directory` as an absolute path, for the user to see where the list was looked for.
std::string absoluteFolder(const std::string& directory) {
    const std::string resolved = resolvedPath(directory);
    return resolved.empty() ? directory : resolved;
}

// The folder of the running program, as the system resolved it; empty when it cannot say.
std::string programFolder() {
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path) return {};
    const std::string program(path, static_cast<std::size_t>(length));
    return program.substr(0, program.rfind('/'));
}

// What to do about a missing list: copy the sample list here or name it, when the program has one.
std::string missingListAdvice() {
    const std::string folder = programFolder();
    const std::string sample = folder.empty() ? std::string() : sampleListBeside(folder);
    if (sample.empty()) return "write one there, a word a line, or name one with keldo --list FILE";
    return "copy the sample list " + shellWord(sample) + " here, or run keldo --list " + shellWord(sample);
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

// Only a regular file is a word list: a directory cannot be read, and a device or a pipe could
// feed the reader without end or be read only once.
void requireRegularFile(const OpenFile& file, std::string_view shownAs) {
    struct stat status {};
    if (::fstat(file.fd(), &status) != 0) fatalError(error::pathFileAccessError, std::string(shownAs) + ": " + systemReason(errno));
    if (S_ISDIR(status.st_mode)) fatalError(error::pathFileAccessError, std::string(shownAs) + ": is a folder, not a word list");
    if (!S_ISREG(status.st_mode)) fatalError(error::pathFileAccessError, std::string(shownAs) + ": is not a regular file");
}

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
    const int fd = openForReading(lookUpName(folder + "/" + defaultListName, NameUse::reading));
    if (fd < 0) {
        const int reason = errno;
        const ErrorNumber number = openFailure(reason);
        if (number == error::fileNotFound) {
            // Several lists that differ only in case: none is taken, and the user is to choose.
            if (const std::vector<std::string> variants = caseVariants(folder); variants.size() > 1) {
                std::string names;
                for (const std::string& name : variants) names += (names.empty() ? "" : ", ") + name;
                fatalError(number, std::string(defaultListName) + ": several files in " + absoluteFolder(folder) +
                                       " differ from that name only in case (" + names + "); rename the one to read to " +
                                       std::string(defaultListName));
            }
            fatalError(number, std::string(defaultListName) + ": no word list in " + absoluteFolder(folder) + "; " +
                                   missingListAdvice());
        }
        fatalError(number, std::string(defaultListName) + ": " + systemReason(reason));
    }
    OpenFile file(fd);
    requireRegularFile(file, defaultListName);
    return file;
}

OpenFile openWordListPath(const std::string& path) {
    const int fd = openForReading(path);
    if (fd < 0) {
        const int reason = errno;
        fatalError(openFailure(reason), path + ": " + systemReason(reason));
    }
    OpenFile file(fd);
    requireRegularFile(file, path);
    return file;
}

}  // namespace keldo
