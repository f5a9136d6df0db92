// The output file: the run's only lasting product. A header line, a rule line, then one alias a
// line, CR LF line ends, written through a 512-byte buffer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "base/open_file.h"
#include "base/text_encoding.h"

namespace keldo {

// Where the records of the SCRN: and CONS: devices go: one line at a time, its line end added by
// the sink. The main sequence hands the console over in this form.
class LineSink {
public:
    virtual void writeLine(std::string_view text) = 0;

protected:
    ~LineSink() = default;
};

constexpr std::size_t outputBufferSize = 512;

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
    // The file as it was found on the disk, its folders and name in their own case; empty on the
    // SCRN: and CONS: devices. Kept after the log closes.
    const std::string& path() const { return path_; }

    // The log's own operations, for openOutputLog, appendAlias and closeOutputLog below (the
    // operations the rest of the program calls). Each start closes what was open, unwritten.
    // On the SCRN: and CONS: devices: every line goes to `screen`.
    void startOnScreen(LineSink& screen);
    // On `file`; `cutFirst`: the file is cut to nothing before the first write-out (an ordinary
    // file); `unbuffered`: every write goes out at once (a character device). `shownAs` names the
    // file in the details of its write-out errors; `path` is the file as found (path()).
    void startOnFile(OpenFile file, bool cutFirst, bool unbuffered, std::string shownAs = {}, std::string path = {});
    // Writes `lines`, each with CR LF, in one piece. Raises error::illegalFunctionCall when the
    // log is not open, rather than write into a closed file.
    void writeLines(std::initializer_list<std::string_view> lines);

private:
    friend void appendAlias(OutputLog& log, std::string_view aliasText);
    friend void closeOutputLog(OutputLog& log);
    friend void flushOutputLog(OutputLog& log);

    // Puts `bytes` into the buffer, writing it out whenever a byte no longer fits; a character
    // device gets them at once.
    void put(std::string_view bytes);
    // Writes out what the buffer holds, cutting the file first if that is still pending. On a
    // failure the log is closed at once, the bytes held are dropped, and the run error raised.
    void writeOut();
    // Closes without writing anything out: the bytes held are dropped.
    void discard() noexcept;

    OpenFile file_;
    std::string shownAs_;
    std::string path_;
    LineSink* screen_ = nullptr;     // set for the SCRN: and CONS: devices
    bool open_ = false;
    bool cutPending_ = false;
    bool unbuffered_ = false;        // a character device: every record goes out at once
    std::array<char, outputBufferSize> buffer_{};
    std::size_t held_ = 0;
    std::uint64_t records_ = 0;
};

// The output file name formed from the command tail: taken up to a CR or NUL, leading blanks
// dropped, a-z upper-cased, "NAMES.TXT" when nothing is left. Inner and trailing blanks stay.
std::string formOutputFileName(std::string_view commandTail);

// The rule line under the header, without its line end: 79 horizontal lines and a space, as the
// bytes C4h of code page 437 or as the character U+2500 in UTF-8 (three bytes each), so that the
// file is all in the encoding of the records under it.
std::string ruleText(TextEncoding encoding);

// The encoding of the rule line of a file that begins with `start` (its first 300 bytes or all of
// it, if shorter): the line after the first CR LF, in either form ruleText gives; empty when that
// line is neither (a file KELDO did not start, or one cut short).
std::optional<TextEncoding> ruleLineEncoding(std::string_view start);

// What the records will be: bytes of `encoding`, and whether every one of them is ASCII (true of a
// list of ASCII words), which reads alike in both encodings.
struct RecordEncoding {
    // Implicit: a plain encoding stands for records that may hold any of its bytes.
    RecordEncoding(TextEncoding encoding = TextEncoding::cp437, bool ascii = false) : encoding(encoding), ascii(ascii) {}
    TextEncoding encoding;
    bool ascii;
};

// Forms the name, opens the file (or device) and writes the header and the rule line of
// `records.encoding`; returns the name as formed, which is what the title screen shows. The file is found
// as lookUpName finds a name to write: folders and an existing file in any case, a new file named
// as formed. Refuses, without touching them, the word list file that `wordListFile` holds open (in
// whatever spelling or link it is named) and a file whose owner has no write permission, whoever
// runs the program. An existing file keeps its content until the first write-out. The SCRN: and
// CONS: devices write to `screen`; a character device is written unbuffered and never cut.
//
// An ordinary file is locked from the open to the close (base/file_lock.h), so that one run at a
// time writes it: a file another run holds is refused with error::permissionDenied, its holder
// named in the detail, before it is cut or written. Devices and FIFOs are not locked.
//
// With `append` the file is never cut: the records go after what it holds, and the header and the
// rule line are written only to a file that is new or empty. A file whose rule line is in the
// other encoding is refused (Refusal) before anything is written, unless the records are ASCII.
std::string openOutputLog(OutputLog& log, std::string_view commandTail, const OpenFile& wordListFile,
                          LineSink& screen, RecordEncoding records = {}, bool append = false);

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

}  // namespace keldo
