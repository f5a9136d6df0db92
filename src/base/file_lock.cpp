#include "base/file_lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <string_view>

#include "base/system_calls.h"

namespace keldo {

namespace {

// 0, or the errno of the lock that was not taken.
int takeLock(int fd, LockKind kind) {
    if (kind == LockKind::wholeFile) return ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
    // From offset 0 with length 0: the whole file, however long it grows.
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &whole) == 0 ? 0 : errno;
}

LockOutcome outcomeOf(int failure) {
    if (failure == 0) return LockOutcome::taken;
    // fcntl(2) answers EAGAIN or EACCES for a conflicting lock, flock(2) EWOULDBLOCK.
    if (failure == EAGAIN || failure == EACCES || failure == EWOULDBLOCK) return LockOutcome::heldElsewhere;
    return LockOutcome::notOffered;
}

// The whole of a small file of /proc; empty when it cannot be read.
std::string procText(const std::string& path) {
    std::string text;
    const OpenFile file{retryOnInterrupt([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); })};
    if (!file.isOpen()) return text;
    char bytes[4096];
    for (;;) {
        const ssize_t got = retryOnInterrupt([&] { return ::read(file.fd(), bytes, sizeof bytes); });
        if (got <= 0) return text;
        text.append(bytes, static_cast<std::size_t>(got));
    }
}

// Whether the description of /proc/PID/fdinfo/N shows a write lock held through that descriptor:
// a line such as "lock:\t1: OFDLCK ADVISORY  WRITE -1 fe:00:1234 0 EOF".
bool showsWriteLock(std::string_view fdinfo) {
    std::size_t at = 0;
    while (at < fdinfo.size()) {
        std::size_t end = fdinfo.find('\n', at);
        if (end == std::string_view::npos) end = fdinfo.size();
        const std::string_view line = fdinfo.substr(at, end - at);
        if (line.starts_with("lock:") && line.find(" WRITE ") != std::string_view::npos) return true;
        at = end + 1;
    }
    return false;
}

using Folder = std::unique_ptr<DIR, int (*)(DIR*)>;

Folder openFolder(const std::string& path) { return Folder(::opendir(path.c_str()), ::closedir); }

bool allDigits(std::string_view name) {
    return !name.empty() && name.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

LockOutcome lockForWriting(const OpenFile& file, LockKind kind) { return outcomeOf(takeLock(file.fd(), kind)); }

LockOutcome lockForWriting(const OpenFile& file) {
    // The kernel's answer holds for every file: asked once.
    static bool openFileDescriptionLocks = true;
    if (openFileDescriptionLocks) {
        const int failure = takeLock(file.fd(), LockKind::openFileDescription);
        if (failure == EINVAL) openFileDescriptionLocks = false;
        // Refused by the file system alone, fcntl(2) locks may still leave flock(2) locks, which
        // some mounts keep on this machine.
        if (outcomeOf(failure) != LockOutcome::notOffered) return outcomeOf(failure);
    }
    return lockForWriting(file, LockKind::wholeFile);
}

pid_t lockHolder(FileIdentity file) {
    // OFD locks show no process in /proc/locks (-1) nor through F_OFD_GETLK: the holder is the
    // process whose descriptor of the file lists the lock in its fdinfo.
    const Folder processes = openFolder("/proc");
    if (!processes) return 0;
    while (const dirent* process = ::readdir(processes.get())) {
        if (!allDigits(process->d_name)) continue;
        const std::string base = "/proc/" + std::string(process->d_name);
        // A process of another user keeps its descriptors to itself: opendir fails.
        const Folder descriptors = openFolder(base + "/fd");
        if (!descriptors) continue;
        while (const dirent* descriptor = ::readdir(descriptors.get())) {
            if (!allDigits(descriptor->d_name)) continue;
            struct stat status {};
            if (::stat((base + "/fd/" + descriptor->d_name).c_str(), &status) != 0) continue;
            if (FileIdentity{status.st_dev, status.st_ino} != file) continue;
            if (showsWriteLock(procText(base + "/fdinfo/" + descriptor->d_name))) {
                return static_cast<pid_t>(std::stol(process->d_name));
            }
        }
    }
    return 0;
}

std::string processName(pid_t pid) {
    std::string name = procText("/proc/" + std::to_string(pid) + "/comm");
    if (name.ends_with('\n')) name.pop_back();
    return name;
}

}  // namespace keldo
