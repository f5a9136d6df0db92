// Writing the output file, the run's only lasting product: a line at a time with CR LF line ends,
// through a 512-byte buffer, until the close, or each send at once where the frame commits it to
// the disk (commitToDisk). Which file it is, and its first two lines, are output_target.h's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "base/open_file.h"

namespace keldo {

// Where the records of the SCRN: and CONS: devices go: one line at a time, its line end added by
// the sink. The main sequence hands the console over in this form.
class LineSink {
public:
    virtual void writeLine(std::string_view text) = 0;

protected:
    ~LineSink() = default;
};

class OutputLog;

// What a frame does when a send is committed: the records of one send (a letter's alias, or every
// alias of the page that Z sent) are in the log, and the screen has not yet shown the send's
// marks. (A plain interface: the page's waits cannot pass through the C++ library's function
// wrappers.)
class SendCommitHook {
public:
    virtual void sendCommitted(OutputLog& log) = 0;

protected:
    ~SendCommitHook() = default;
};

constexpr std::size_t outputBufferSize = 512;
constexpr std::string_view outputLineEnd = "\r\n";  // the end of every line of the file

class OutputLog {
public:
    OutputLog() = default;
    OutputLog(const OutputLog&) = delete;
    OutputLog& operator=(const OutputLog&) = delete;
    // Writes out what is still held, errors ignored: an orderly close goes through closeOutputLog.
    // Never touches the screen, which may be gone by then.
    ~OutputLog();

    bool isOpen() const;
    // How many records appendAlias has written since the log was last started; kept after it
    // closes.
    std::uint64_t recordsWritten() const { return records_; }
    // Whether the log writes an ordinary file (not a device, a FIFO or a pipe), whose sends can be
    // committed to the disk and cut back.
    bool onOrdinaryFile() const { return open_ && ordinary_; }
    // The file as it was found on the disk, its folders and name in their own case; empty on the
    // SCRN: and CONS: devices. Kept after the log closes.
    const std::string& path() const { return path_; }

    // How openOutputLog (output_target.h) starts the log on what it chose, and writes its first
    // lines. Each start closes what was open, unwritten.
    // On the SCRN: and CONS: devices: every line goes to `screen`.
    void startOnScreen(LineSink& screen);
    // On `file`; `cutFirst`: the file is cut to nothing before the first write-out (an ordinary
    // file), else written after what it holds; `unbuffered`: every write goes out at once (a
    // character device). `shownAs` names the file in the details of its write-out errors; `path`
    // is the file as found (path()); `created`: the open made the file, so that its folder is
    // committed too.
    void startOnFile(OpenFile file, bool cutFirst, bool unbuffered, std::string shownAs = {}, std::string path = {},
                     bool created = false);
    // Has the next writeLines put `lineEnd` first: the file the log writes after ends within a
    // line, which the log's first line is not to continue.
    void endOpenLineFirst(std::string_view lineEnd);
    // Writes `lines`, each with CR LF, in one piece. Raises error::illegalFunctionCall when the
    // log is not open, rather than write into a closed file.
    void writeLines(std::initializer_list<std::string_view> lines);

private:
    friend void appendAlias(OutputLog& log, std::string_view aliasText);
    friend void closeOutputLog(OutputLog& log);
    friend void flushOutputLog(OutputLog& log);
    friend void setSendCommitHook(OutputLog& log, SendCommitHook& hook);
    friend void commitSend(OutputLog& log);
    friend void commitToDisk(OutputLog& log);

    // Puts `bytes` into the buffer, writing it out whenever a byte no longer fits; a character
    // device gets them at once.
    void put(std::string_view bytes);
    // Writes out what the buffer holds, cutting the file first if that is still pending. On a
    // failure the log fails (fail).
    void writeOut();
    // A write-out or a commit failed for `cause` (0: a write stored nothing): an ordinary file is
    // cut back so that it ends with a whole record, the log is closed at once, the bytes held are
    // dropped, and the run error raised.
    [[noreturn]] void fail(int cause);
    // `bytes` of the buffer went out.
    void wentOut(std::size_t bytes);
    // Closes without writing anything out: the bytes held are dropped.
    void discard() noexcept;

    OpenFile file_;
    std::string shownAs_;
    std::string path_;
    LineSink* screen_ = nullptr;     // set for the SCRN: and CONS: devices
    bool open_ = false;
    bool cutPending_ = false;
    bool unbuffered_ = false;        // a character device: every record goes out at once
    bool ordinary_ = false;          // an ordinary file
    bool folderToCommit_ = false;    // the open made the file: its folder is committed once
    std::string_view openLineEnd_;   // put before the next line: the file's last line has no end
    std::array<char, outputBufferSize> buffer_{};
    std::size_t held_ = 0;
    std::uint64_t records_ = 0;
    // Offsets in an ordinary file, so that a failure can cut it back to a whole record: the end of
    // the bytes put, the end of those written out, the last line end written out (where the log's
    // bytes begin, before any), the line ends put and not yet written out (in order), and where
    // the send whose records are being put began (sending_: one is).
    std::uint64_t putEnd_ = 0;
    std::uint64_t outEnd_ = 0;
    std::uint64_t wholeEnd_ = 0;
    std::vector<std::uint64_t> lineEnds_;
    std::uint64_t sendStart_ = 0;
    bool sending_ = false;
    SendCommitHook* commitHook_ = nullptr;  // the frame's, kept across starts and closes
};

// Appends one alias text and CR LF. Valid only while the log is open: raises error::illegalFunctionCall
// otherwise, rather than write into a closed file.
void appendAlias(OutputLog& log, std::string_view aliasText);

// Writes out the buffer (cutting the file first if that is still pending) and closes the log. The
// log is closed even when the write-out fails and raises its run error.
void closeOutputLog(OutputLog& log);

// Writes out the buffer now, so that the file holds every record appended so far; the log stays
// open. For a frame that keeps the file elsewhere as it grows (the page stores it at each key
// wait). A failing write-out closes the log and raises its run error, as at the close.
void flushOutputLog(OutputLog& log);

// Has commitSend call `hook` from now on, across the log's starts and closes: the frame sets it
// before the main sequence, and `hook` outlives the log's sends.
void setSendCommitHook(OutputLog& log, SendCommitHook& hook);

// Commits one send: the page calls it once the send's records are appended and before the screen
// shows its marks, and never for a key that sends nothing. Calls the hook set on `log`, if any;
// a run error it raises is the send's. The records appended after it make the next send.
void commitSend(OutputLog& log);

// For a hook that keeps each send on the disk: on an ordinary file, writes out what the buffer
// holds (cutting the file first if that is still pending) and waits until the disk has it
// (fdatasync), and, the first time, its folder too when the open made the file. A write that fails
// or falls short, or a failed sync, cuts the file back to where the send began, so that it ends
// with the last whole record before it (with nothing of the run's own when not even the lines
// before the first record went out whole), closes the log and raises the run error, as a failed
// write-out does. Devices, FIFOs and pipes keep their buffer: nothing to do there.
void commitToDisk(OutputLog& log);

}  // namespace keldo
