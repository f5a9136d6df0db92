#include "outputlog/output_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "base/ascii.h"
#include "base/ending_signal.h"
#include "base/file_lock.h"
#include "base/name_lookup.h"
#include "base/quoted.h"
#include "base/run_error.h"
#include "base/system_calls.h"

namespace keldo {

namespace {

constexpr std::string_view defaultName = "NAMES.TXT";
// The file's fixed first line: its "v2.0" is part of the format that files of every version share,
// not the project's version, which it does not follow.
constexpr std::string_view headerText = "Output from KELDO v2.0, by Jorv Quembrix & Tobb Dallvek";
constexpr std::size_t ruleLength = 79;
constexpr std::string_view cp437RuleCharacter = "\xC4";
constexpr std::string_view utf8RuleCharacter = "\xE2\x94\x80";  // U+2500
constexpr std::string_view utf8ByteOrderMark = "\xEF\xBB\xBF";
// Besides the control characters; a colon is refused everywhere but after a drive letter.
constexpr std::string_view refusedCharacters = "*?\"+,:;<=>[]|";

enum class Device { none, screen, keyboard, pipe, printer, serial };

// A device name is four letters and a colon, in the formed name (upper-cased already); what
// follows the colon (a port's options) does not change which device it is.
Device deviceNamed(std::string_view name) {
    if (name.size() < 5 || name[4] != ':') return Device::none;
    const std::string_view head = name.substr(0, 4);
    if (head == "SCRN" || head == "CONS") return Device::screen;
    if (head == "KYBD") return Device::keyboard;
    if (head == "PIPE") return Device::pipe;
    if (head == "LPT1" || head == "LPT2" || head == "LPT3") return Device::printer;
    if (head == "COM1" || head == "COM2") return Device::serial;
    return Device::none;
}

// The refusals that hold on this platform, where a name is used as formed (no eight-and-three
// form to cut it to): refused characters, a drive letter (there are no drives here), a name longer
// than the platform takes.
void checkFileName(std::string_view name, std::string_view shownAs) {
    const std::string named = quotedName(shownAs) + ": ";
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto code = static_cast<unsigned char>(name[i]);
        if (code < 0x20) {
            fatalError(error::badFileName, named + "a file name may not hold control characters; choose another name");
        }
        if (name[i] == ':' && i == 1 && isAsciiLetter(name[0])) continue;
        if (refusedCharacters.find(name[i]) != std::string_view::npos) {
            fatalError(error::badFileName,
                       named + "a file name may not hold " + quoted(name.substr(i, 1)) + "; choose another name");
        }
    }
    if (name.size() >= 2 && name[1] == ':') {
        fatalError(error::deviceUnavailable, named + "there are no drive letters here; name a folder instead");
    }
    if (name.size() >= PATH_MAX) fatalError(error::badFileName, named + "the name is too long; choose a shorter one");
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        if (end - start > NAME_MAX) {
            fatalError(error::badFileName, named + "a part of the name is too long; choose a shorter one");
        }
        start = end + 1;
    }
}

// The detail of an open of the file `shownAs` that failed for `cause`, with what the user can do;
// `existed`: the file was there, so that a permission refused is the file's, not its folder's.
std::string openDetail(std::string_view shownAs, int cause, bool existed) {
    std::string detail = quotedName(shownAs) + ": ";
    switch (cause) {
    case EISDIR: {
        // A folder written with its separator at the end takes the file name after it as it is.
        const bool separatorLast = shownAs.ends_with('/') || shownAs.ends_with('\\');
        return detail + "is a folder; name a file in it, such as " +
               quotedName(std::string(shownAs) + (separatorLast ? "" : "/") + std::string(defaultName));
    }
    case EROFS: return detail + systemReason(cause) + "; name a file on a file system that can be written";
    case EACCES:
    case EPERM:
        if (existed) return detail + systemReason(cause) + "; you may not write to this file: choose another name";
        return detail + systemReason(cause) + "; name a file in a folder you may write to";
    case ENOSPC:
    case EDQUOT: return detail + systemReason(cause) + "; free some space, or name a file on another file system";
    case ENAMETOOLONG: return detail + systemReason(cause) + "; choose a shorter name";
    case ETXTBSY: return detail + systemReason(cause) + ": it is a program that is running; choose another name";
    default: return detail + systemReason(cause);
    }
}

ErrorNumber openFailure(int cause) {
    switch (cause) {
        case ENOENT:
        case ENOTDIR:
            return error::pathNotFound;
        case EACCES:
        case EPERM:
        case EISDIR:
            return error::pathFileAccessError;
        case EROFS:
        case ETXTBSY:  // the file is in use as a running program
            return error::permissionDenied;
        case ENAMETOOLONG:
            return error::badFileName;
        case ENXIO:
        case ENODEV:
            return error::deviceUnavailable;
        default:  // the directory full (ENOSPC, EDQUOT) and every other cause
            return error::tooManyFiles;
    }
}

// The refusals made on the file a name designates: the word list, which the run holds open, and a
// file its owner may not write, which nobody, root included, is to overwrite. Made before the open
// for writing, and again on the open file in case the name changed meanwhile; the file is not cut
// until its first write-out, so neither open has changed it. A file the open itself created is
// never refused as read-only: the umask may have left its owner without write permission.
void refuseTheFile(const struct stat& status, bool createdNow, const OpenFile& wordListFile,
                   std::string_view shownAs, std::string_view path) {
    if (wordListFile.isOpen() && FileIdentity{status.st_dev, status.st_ino} == wordListFile.identity()) {
        fatalError(error::fileAlreadyOpen,
                   quotedName(shownAs) + ": is the word list being read; name another file for the aliases");
    }
    // A device is never cut: it keeps the handling its permissions give it.
    if (!createdNow && !S_ISCHR(status.st_mode) && (status.st_mode & S_IWUSR) == 0) {
        fatalError(error::pathFileAccessError, quotedName(shownAs) + ": the file is read-only; make it writable (chmod u+w " +
                                                   quotedName(path) + ") or choose another name");
    }
}

// The command tail as the user wrote it, cut as the output file name is formed but not
// upper-cased, for the detail lines: byte for byte as long as the name.
std::string_view writtenName(std::string_view commandTail) {
    commandTail = commandTail.substr(0, commandTail.find_first_of(std::string_view("\r\0", 2)));
    const std::size_t first = commandTail.find_first_not_of(' ');
    if (first == std::string_view::npos) return defaultName;
    return commandTail.substr(first, commandTail.find_last_not_of(' ') + 1 - first);
}

// What the open needs of a file that holds something: its start, as much of it as a header and a
// rule line take, and whether it ends in the middle of a line.
struct FoundContent {
    std::string start;
    // What ends the file's last line, put before the first line the log writes after it: nothing
    // after a line end, LF after a CR (a CR LF cut short), else CR LF.
    std::string_view openLineEnd;
};

// The content of the file at `path`, `size` bytes long; nothing found (no start, no line to end)
// when it cannot be read, or when the name no longer leads to `identity`, the file the run opened.
FoundContent foundContent(const std::string& path, FileIdentity identity, off_t size) {
    FoundContent found;
    const int fd = retryOnInterrupt([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY); });
    if (fd < 0) return found;
    const OpenFile file{fd};
    if (file.identity() != identity) return found;
    std::string& start = found.start;
    char bytes[320];
    while (start.size() < sizeof bytes) {
        const ssize_t got = retryOnInterrupt([&] { return ::read(fd, bytes, sizeof bytes - start.size()); });
        if (got <= 0) break;
        start.append(bytes, static_cast<std::size_t>(got));
    }
    char last = '\n';
    if (static_cast<off_t>(start.size()) >= size) {
        if (!start.empty()) last = start.back();
    } else if (retryOnInterrupt([&] { return ::pread(fd, &last, 1, size - 1); }) != 1) {
        last = '\n';
    }
    if (last == '\r') found.openLineEnd = "\n";
    else if (last != '\n') found.openLineEnd = outputLineEnd;
    return found;
}

// A file appended to stays in the one encoding its rule line says: records of the other are
// refused before anything is written.
void refuseOtherEncoding(const std::string& start, TextEncoding encoding, std::string_view shownAs) {
    const std::optional<TextEncoding> fileEncoding = ruleLineEncoding(start);
    if (!fileEncoding || *fileEncoding == encoding) return;
    const bool fileIsUtf8 = *fileEncoding == TextEncoding::utf8;
    refuse(quotedName(shownAs) + ": its rule line is " + (fileIsUtf8 ? "UTF-8" : "code page 437") +
           " and the word list is " + (fileIsUtf8 ? "code page 437" : "UTF-8") +
           "; --append does not mix the two in one file: name another file");
}

// Takes the run's lock on the ordinary file `file`, before anything is cut or written: a file
// that another open holds (another run's output file) is refused untouched. Where the file
// system takes no lock, the run goes on without one, as it would have before locks.
void claimTheFile(const OpenFile& file, std::string_view shownAs) {
    if (lockForWriting(file) != LockOutcome::heldElsewhere) return;
    std::string holder = "another keldo run";
    if (const pid_t pid = lockHolder(file.identity()); pid != 0) {
        const std::string program = processName(pid);
        if (program.empty() || program == "keldo") {
            holder += " (process " + std::to_string(pid) + ")";
        } else {
            holder = "another program (" + program + ", process " + std::to_string(pid) + ")";
        }
    }
    fatalError(error::permissionDenied,
               quotedName(shownAs) + ": in use by " + holder + "; pick another name, or wait for it to end");
}

// A file that is not empty and does not begin as KELDO's files do (a word list, a letter) is
// another program's: it is neither replaced nor added to unless --force says so. It is named as
// found on the disk, in the commands that would read it as the list, or do what the run was to do
// (`append`: add to it; else replace it) all the same.
void refuseAnotherProgramsFile(std::string_view start, const std::string& path, bool append) {
    if (beginsWithTheHeader(start)) return;
    const std::string name = quotedName(path);
    // After --, a name that begins with a dash is the name and no option.
    const std::string nameArgument = path.starts_with('-') ? "-- " + name : name;
    const std::string listCommand = "; to read it as the word list: keldo --list " + name;
    if (append) {
        refuse(name + ": holds no KELDO aliases, so they are not added to it" + listCommand +
               "; to add to it all the same: keldo -a --force " + nameArgument);
    }
    refuse(name + ": holds no KELDO aliases, so it is not replaced" + listCommand + "; to replace it: keldo --force " +
           nameArgument);
}

}  // namespace

bool beginsWithTheHeader(std::string_view start) {
    // An editor that saved the file as UTF-8 may have put a byte order mark before it.
    if (start.starts_with(utf8ByteOrderMark)) start.remove_prefix(utf8ByteOrderMark.size());
    if (!start.starts_with(headerText)) return false;
    const std::string_view after = start.substr(headerText.size());
    return after.empty() || after.starts_with('\n') || after.starts_with(outputLineEnd);
}

std::string ruleText(TextEncoding encoding) {
    const std::string_view line = encoding == TextEncoding::utf8 ? utf8RuleCharacter : cp437RuleCharacter;
    std::string rule;
    rule.reserve(ruleLength * line.size() + 1);
    for (std::size_t i = 0; i < ruleLength; ++i) rule += line;
    rule += ' ';
    return rule;
}

std::optional<TextEncoding> ruleLineEncoding(std::string_view start) {
    const std::size_t firstLineEnd = start.find(outputLineEnd);
    if (firstLineEnd == std::string_view::npos) return std::nullopt;
    const std::string_view rule = start.substr(firstLineEnd + outputLineEnd.size());
    for (const TextEncoding encoding : {TextEncoding::cp437, TextEncoding::utf8}) {
        if (rule.starts_with(ruleText(encoding) + std::string(outputLineEnd))) return encoding;
    }
    return std::nullopt;
}

std::string formOutputFileName(std::string_view commandTail) {
    std::string name(writtenName(commandTail));
    std::transform(name.begin(), name.end(), name.begin(), asciiUpperCase);
    return name;
}

std::string openOutputLog(OutputLog& log, std::string_view commandTail, const OpenFile& wordListFile,
                          LineSink& screen, RecordEncoding records, bool append, bool force) {
    const TextEncoding encoding = records.encoding;
    std::string name = formOutputFileName(commandTail);
    const std::string_view shownAs = writtenName(commandTail);
    switch (deviceNamed(name)) {
        case Device::screen:
            log.startOnScreen(screen);
            log.writeLines({headerText, ruleText(encoding)});
            return name;
        case Device::keyboard:
            fatalError(error::badFileMode,
                       quotedName(shownAs) + ": the keyboard gives input only; name a file, or scrn: for the screen");
        case Device::printer:
            // A printer takes the option BIN alone; a valid name still finds no printer here.
            if (const std::string_view option = std::string_view(name).substr(5); !option.empty() && option != "BIN") {
                fatalError(error::badFileName, quotedName(shownAs) + ": a printer takes the option BIN only");
            }
            [[fallthrough]];
        case Device::pipe:
        case Device::serial:  // no serial port is offered on this platform either
            fatalError(error::deviceUnavailable,
                       quotedName(shownAs) + ": there is no such device here; name a file instead");
        case Device::none:
            break;
    }

    checkFileName(name, shownAs);
    const std::string path = lookUpName(name, NameUse::writing, shownAs);
    struct stat status {};
    const bool existed = ::stat(path.c_str(), &status) == 0;
    if (existed) refuseTheFile(status, false, wordListFile, shownAs, path);
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | (append ? O_APPEND : 0);
    // A FIFO waits here for its reader, giving way to an ending signal.
    const int fd = openGivingWay(path.c_str(), flags, 0666);
    if (fd < 0) {
        const int cause = errno;
        fatalError(openFailure(cause), openDetail(shownAs, cause, existed));
    }
    OpenFile file{fd};
    if (::fstat(fd, &status) != 0) fatalError(error::tooManyFiles, quotedName(shownAs) + ": " + systemReason(errno));
    refuseTheFile(status, !existed, wordListFile, shownAs, path);

    // Only an ordinary file is cut, and only one run at a time writes one; a pipe or device
    // receives the bytes of every writer as they come.
    const bool ordinary = S_ISREG(status.st_mode);
    if (ordinary) {
        claimTheFile(file, shownAs);
        // What the file holds now that no other run writes to it.
        if (::fstat(fd, &status) != 0) {
            fatalError(error::tooManyFiles, quotedName(shownAs) + ": " + systemReason(errno));
        }
    }
    const bool holdsSomething = ordinary && status.st_size > 0;
    const FoundContent found = holdsSomething ? foundContent(path, file.identity(), status.st_size) : FoundContent{};
    if (holdsSomething && !force) refuseAnotherProgramsFile(found.start, path, append);
    // A file appended to has its header already, unless it is empty.
    const bool continued = append && holdsSomething;
    if (continued && !records.ascii) refuseOtherEncoding(found.start, records.encoding, shownAs);
    log.startOnFile(std::move(file), ordinary && !append, S_ISCHR(status.st_mode), std::string(shownAs), path,
                    !existed);
    if (continued) {
        // Each record on a line of its own, also after a last line that has no line end. A header
        // without its line end gets the line end alone, no rule line: a header and its line end
        // with nothing after them are added to as they are, and the rule line, which says the
        // file's encoding, is the run's to write only in a file it starts.
        log.endOpenLineFirst(found.openLineEnd);
        return name;
    }
    log.writeLines({headerText, ruleText(encoding)});
    return name;
}

}  // namespace keldo
