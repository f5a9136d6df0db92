#include "outputlog/output_log.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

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

void OutputLog::startOnFile(OpenFile file, bool cutFirst, bool unbuffered, std::string shownAs, std::string path) {
    discard();
    records_ = 0;
    file_ = std::move(file);
    shownAs_ = std::move(shownAs);
    path_ = std::move(path);
    open_ = true;
    cutPending_ = cutFirst;
    unbuffered_ = unbuffered;
}

void OutputLog::writeLines(std::initializer_list<std::string_view> lines) {
    if (!open_) fatalError(error::illegalFunctionCall);
    if (screen_ != nullptr) {
        for (std::string_view line : lines) screen_->writeLine(line);
        return;
    }
    // One piece, so that a character device gets the lines in one write.
    std::string records;
    for (std::string_view line : lines) {
        records += line;
        records += outputLineEnd;
    }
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
        std::memmove(buffer_.data(), left.data(), left.size());
        held_ = left.size();
        throw;
    }
    // The run is ending and a pipe or device takes no more without waiting: the rest is dropped.
    if (cause == EAGAIN) {
        discard();
        return;
    }
    if (cause != 0) {
        const bool device = unbuffered_;
        discard();
        fatalError(device ? error::deviceIoError : writeOutFailure(cause), writeOutDetail(shownAs_, cause, device));
    }
    held_ = 0;
}

void OutputLog::discard() noexcept {
    file_.close();
    screen_ = nullptr;
    open_ = false;
    cutPending_ = false;
    unbuffered_ = false;
    held_ = 0;
}

void appendAlias(OutputLog& log, std::string_view aliasText) {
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
}

}  // namespace keldo
