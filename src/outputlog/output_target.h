// Which file the output log writes: its name formed from the command tail, the devices, the
// refusals, the lock that keeps other runs off it, and, when appending, the encoding its rule line
// says. openOutputLog opens it and starts the log (output_log.h) on it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/open_file.h"
#include "base/text_encoding.h"
#include "outputlog/output_log.h"

namespace keldo {

// The output file name formed from the command tail: taken up to a CR or NUL, leading and trailing
// blanks dropped, a-z upper-cased, "NAMES.TXT" when nothing is left. Inner blanks stay.
std::string formOutputFileName(std::string_view commandTail);

// The rule line under the header, without its line end: 79 horizontal lines and a space, as the
// bytes C4h of code page 437 or as the character U+2500 in UTF-8 (three bytes each), so that the
// file is all in the encoding of the records under it.
std::string ruleText(TextEncoding encoding);

// The encoding of the rule line of a file that begins with `start` (its first 300 bytes or all of
// it, if shorter): the line after the first CR LF, in either form ruleText gives; empty when that
// line is neither (a file KELDO did not start, or one cut short).
std::optional<TextEncoding> ruleLineEncoding(std::string_view start);

// Whether a file that begins with `start` is one KELDO wrote: its first line is the header text,
// ended by CR LF, by LF (an editor saved it with its own line ends) or by the end of the file,
// after a UTF-8 byte order mark where an editor saved it with one.
bool beginsWithTheHeader(std::string_view start);

// What the records will be: bytes of `encoding`, and whether every one of them is ASCII (true of a
// list of ASCII words), which reads alike in both encodings.
struct RecordEncoding {
    // Implicit: a plain encoding stands for records that may hold any of its bytes.
    RecordEncoding(TextEncoding encoding = TextEncoding::cp437, bool ascii = false) : encoding(encoding), ascii(ascii) {}
    TextEncoding encoding;
    bool ascii;
};

// Forms the name, opens the file (or device) and writes the header and the rule line of
// `records.encoding`; returns the name as formed (the file as found is OutputLog::path()). The file
// is found as lookUpName finds a name to write: folders and an existing file in any case, a new
// file named as formed. Refuses, without touching them, the word list file that `wordListFile`
// holds open (in whatever spelling or link it is named) and a file whose owner has no write
// permission, whoever runs the program. An existing file keeps its content until the first
// write-out. The SCRN: and CONS: devices write to `screen`; a character device is written
// unbuffered and never cut.
//
// An ordinary file is locked from the open to the close (base/file_lock.h), so that one run at a
// time writes it: a file another run holds is refused with error::permissionDenied, its holder
// named in the detail, before it is cut or written. Devices and FIFOs are not locked.
//
// An ordinary file that is not empty and does not begin with the header (beginsWithTheHeader) is
// another program's: it is refused (Refusal) after the lock is taken, before anything is cut or
// written, replacing or appending, unless `force`.
//
// With `append` the file is never cut: the records go after what it holds, and the header and the
// rule line are written only to a file that is new or empty; a file whose last line has no line
// end gets one before the first record (CR LF, or the LF of a CR LF cut short). A file whose rule
// line is in the other encoding is refused (Refusal) before anything is written, unless the
// records are ASCII.
std::string openOutputLog(OutputLog& log, std::string_view commandTail, const OpenFile& wordListFile,
                          LineSink& screen, RecordEncoding records = {}, bool append = false, bool force = false);

}  // namespace keldo
