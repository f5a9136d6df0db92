#include "outputlog/output_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <utility>

#include "base/ending_signal.h"
#include "base/quoted.h"
#include "base/run_error.h"
#include "base/system_calls.h"

namespace keldo {

namespace {

// The detail of a failed write-out of the file `shownAs`; `cause` 0: the write stored nothing. A
// disk that is full can be given room; a device that takes no more (/dev/full) cannot.
std::string writeOutDetail(std::string_view shownAs, int cause, bool device) {
    const bool full = !device && (cause == 0 || cause == ENOSPC || cause == EDQUOT);
    return quotedName(shownAs) + ": " + systemReason(cause == 0 ? ENOSPC : cause) +
           "; the aliases not yet written are lost" + (full ? ": free some space before the next run" : "");
}

// `cause` 0: the write stored nothing.
ErrorNumber writeOutFailure(int cause) {
    switch (cause) {
        case 0:
        case ENOSPC:
        case EFBIG:  // a file-size limit, with SIGXFSZ ignored
        case EDQUOT:
            return error::diskFull;
        case EROFS:
            return error::permissionDenied;
        default:
            return error::pathFileAccessError;
    }
}

// Waits until the disk has `fd`'s data; 0, or the errno of the failure. A file that takes no sync
// (EINVAL: a special file system) has nothing more to wait for.
int syncData(int fd) {
    if (retryOnInterrupt([fd] { return ::fdatasync(fd); }) == 0 || errno == EINVAL) return 0;
    return errno;
}

// Waits until the disk has the entry of the file `path` in its folder; 0, or the errno of the
// failure. A folder that may not be opened for reading cannot be synced: nothing to wait for.
int syncFolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const OpenFile opened{retryOnInterrupt(
        [&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY); })};
    if (!opened.isOpen()) return 0;
    if (retryOnInterrupt([&] { return ::fsync(opened.fd()); }) == 0 || errno == EINVAL) return 0;
    return errno;
}

}  // namespace

OutputLog::~OutputLog() {
    if (open_) {
        try {
            writeOut();
        } catch (const RunError&) {
            // The safety net for an end that skipped closeOutputLog: nowhere left to report.
        }
    }
    discard();
}

bool OutputLog::isOpen() const { return open_; }

void OutputLog::startOnScreen(LineSink& screen) {
    discard();
    records_ = 0;
    path_.clear();
    screen_ = &screen;
    open_ = true;
}

void OutputLog::startOnFile(OpenFile file, bool cutFirst, bool unbuffered, std::string shownAs, std::string path,
                            bool created) {
    discard();
    records_ = 0;
    file_ = std::move(file);
    shownAs_ = std::move(shownAs);
    path_ = std::move(path);
    open_ = true;
    cutPending_ = cutFirst;
    unbuffered_ = unbuffered;
    struct stat status {};
    ordinary_ = ::fstat(file_.fd(), &status) == 0 && S_ISREG(status.st_mode);
    folderToCommit_ = ordinary_ && created;
    // The log's bytes begin at 0 once the file is cut, after what it holds when appended to.
    const std::uint64_t start = ordinary_ && !cutFirst ? static_cast<std::uint64_t>(status.st_size) : 0;
    putEnd_ = outEnd_ = wholeEnd_ = sendStart_ = start;
    lineEnds_.clear();
    sending_ = false;
}

void OutputLog::endOpenLineFirst(std::string_view lineEnd) { openLineEnd_ = lineEnd; }

void OutputLog::writeLines(std::initializer_list<std::string_view> lines) {
    if (!open_) fatalError(error::illegalFunctionCall);
    if (screen_ != nullptr) {
        for (std::string_view line : lines) screen_->writeLine(line);
        return;
    }
    // One piece, so that a character device gets the lines in one write.
    std::string records(std::exchange(openLineEnd_, {}));
    for (std::string_view line : lines) {
        records += line;
        records += outputLineEnd;
    }
    putEnd_ += records.size();
    lineEnds_.push_back(putEnd_);
    put(records);
}

void OutputLog::put(std::string_view bytes) {
    while (!bytes.empty()) {
        if (held_ == buffer_.size()) writeOut();
        const std::size_t taken = std::min(bytes.size(), buffer_.size() - held_);
        std::memcpy(buffer_.data() + held_, bytes.data(), taken);
        held_ += taken;
        bytes.remove_prefix(taken);
    }
    if (unbuffered_) writeOut();
}

void OutputLog::writeOut() {
    if (!open_ || screen_ != nullptr) return;
    const int fd = file_.fd();
    if (cutPending_) {
        // The file starts again at its first byte, wherever earlier writes left the offset.
        if (retryOnInterrupt([fd] { return ::ftruncate(fd, 0); }) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) {
            const int cause = errno;
            discard();
            fatalError(writeOutFailure(cause), writeOutDetail(shownAs_, cause, false));
        }
        cutPending_ = false;
    }
    std::string_view left(buffer_.data(), held_);
    int cause;
    try {
        cause = writeAllGivingWay(fd, left);
    } catch (const EndingSignal&) {
        // What went is gone from the buffer; the rest is written out at the end, if it can be.
        wentOut(held_ - left.size());
        std::memmove(buffer_.data(), left.data(), left.size());
        held_ = left.size();
        throw;
    }
    // The run is ending and a pipe or device takes no more without waiting: the rest is dropped.
    if (cause == EAGAIN) {
        discard();
        return;
    }
    if (cause != 0) fail(cause);
    wentOut(held_);
    held_ = 0;
}

void OutputLog::wentOut(std::size_t bytes) {
    outEnd_ += bytes;
    const auto out = std::upper_bound(lineEnds_.begin(), lineEnds_.end(), outEnd_);
    if (out == lineEnds_.begin()) return;
    wholeEnd_ = *std::prev(out);
    lineEnds_.erase(lineEnds_.begin(), out);
}

void OutputLog::fail(int cause) {
    // A file not yet cut holds what it held before the run: never cut back.
    if (ordinary_ && !cutPending_) {
        // Where the file is to end: at its last whole line (where the log's bytes began, when not
        // even the lines before the first record went out whole), and not after the start of the
        // send being written, which the screen does not show as sent.
        struct stat status {};
        if (::fstat(file_.fd(), &status) == 0) {
            const auto length = static_cast<std::uint64_t>(status.st_size);
            std::uint64_t end = wholeEnd_;
            for (const std::uint64_t lineEnd : lineEnds_) {
                if (lineEnd > length) break;
                end = lineEnd;
            }
            end = std::min(end, sending_ ? sendStart_ : putEnd_);
            // Best done: the failure that brought it here is the one reported.
            if (end < length) {
                static_cast<void>(retryOnInterrupt([&] { return ::ftruncate(file_.fd(), static_cast<off_t>(end)); }));
            }
        }
    }
    const bool device = unbuffered_;
    discard();
    fatalError(device ? error::deviceIoError : writeOutFailure(cause), writeOutDetail(shownAs_, cause, device));
}

void OutputLog::discard() noexcept {
    file_.close();
    screen_ = nullptr;
    open_ = false;
    cutPending_ = false;
    unbuffered_ = false;
    ordinary_ = false;
    folderToCommit_ = false;
    openLineEnd_ = {};
    held_ = 0;
    sending_ = false;
}

void appendAlias(OutputLog& log, std::string_view aliasText) {
    if (!log.sending_) {
        log.sendStart_ = log.putEnd_;
        log.sending_ = true;
    }
    log.writeLines({aliasText});
    ++log.records_;
}

void closeOutputLog(OutputLog& log) {
    log.writeOut();
    log.discard();
}

void flushOutputLog(OutputLog& log) { log.writeOut(); }

void setSendCommitHook(OutputLog& log, SendCommitHook& hook) { log.commitHook_ = &hook; }

void commitSend(OutputLog& log) {
    if (log.commitHook_ != nullptr) log.commitHook_->sendCommitted(log);
    log.sending_ = false;
}

void commitToDisk(OutputLog& log) {
    if (!log.onOrdinaryFile()) return;
    log.writeOut();
    if (const int cause = syncData(log.file_.fd()); cause != 0) log.fail(cause);
    if (log.folderToCommit_) {
        if (const int cause = syncFolderOf(log.path_); cause != 0) log.fail(cause);
        log.folderToCommit_ = false;
    }
}

}  // namespace keldo
