/*
 * Maps error numbers to fixed texts by a search through a constant table.
 */
#include "run/error_table.h"

#include <array>

namespace keldo {

namespace {

struct ErrorRow {
    ErrorNumber number;
    std::string_view text;
};

// The size must follow the rows: one row too many doesn't compile, while a size too large leaves
// rows at the end with a zero number and an empty text, which errorText would return for that
// number.
constexpr std::array<ErrorRow, 23> errorTable{{
    {error::illegalFunctionCall, "Illegal function call"},
    {error::outOfMemory, "Out of memory"},
    {error::subscriptOutOfRange, "Subscript out of range"},
    {error::outOfStringSpace, "Out of string space"},
    {error::deviceTimeout, "Device timeout"},
    {error::deviceFault, "Device fault"},
    {error::outOfPaper, "Out of paper"},
    {error::fileNotFound, "File not found"},
    {error::badFileMode, "Bad file mode"},
    {error::fileAlreadyOpen, "File already open"},
    {error::deviceIoError, "Device I/O error"},
    {error::diskFull, "Disk full"},
    {error::inputPastEndOfFile, "Input past end of file"},
    {error::badFileName, "Bad file name"},
    {error::tooManyFiles, "Too many files"},
    {error::deviceUnavailable, "Device unavailable"},
    {error::permissionDenied, "Permission denied"},
    {error::diskNotReady, "Disk not ready"},
    {error::diskMediaError, "Disk-media error"},
    {error::pathFileAccessError, "Path/File access error"},
    {error::pathNotFound, "Path not found"},
    {error::noAliasCanBeFormed, "No alias can be formed from KELDO.DAT"},
    {error::unprintableError, "Unprintable error"},
}};

}  // namespace

// The first row with the number wins. The text is a string literal, so the view stays valid for
// the whole run.
std::string_view errorText(ErrorNumber number) {
    for (const ErrorRow& row : errorTable) {
        if (row.number == number) return row.text;
    }
    return "Unprintable error";
}

}  // namespace keldo
