// Run errors: a failure is raised where it is found, as a RunError carrying its number; the
// run-time frame is the one place that reports it and ends the run.
#pragma once

#include <cstdint>
#include <string>

namespace keldo {

using ErrorNumber = std::uint8_t;

namespace error {
constexpr ErrorNumber illegalFunctionCall = 5;
constexpr ErrorNumber outOfMemory = 7;
constexpr ErrorNumber subscriptOutOfRange = 9;
constexpr ErrorNumber outOfStringSpace = 14;
constexpr ErrorNumber deviceTimeout = 24;
constexpr ErrorNumber deviceFault = 25;
constexpr ErrorNumber outOfPaper = 27;
constexpr ErrorNumber fileNotFound = 53;
constexpr ErrorNumber badFileMode = 54;
constexpr ErrorNumber fileAlreadyOpen = 55;
constexpr ErrorNumber deviceIoError = 57;
constexpr ErrorNumber diskFull = 61;
constexpr ErrorNumber inputPastEndOfFile = 62;
constexpr ErrorNumber badFileName = 64;
constexpr ErrorNumber tooManyFiles = 67;
constexpr ErrorNumber deviceUnavailable = 68;
constexpr ErrorNumber permissionDenied = 70;
constexpr ErrorNumber diskNotReady = 71;
constexpr ErrorNumber diskMediaError = 72;
constexpr ErrorNumber pathFileAccessError = 75;
constexpr ErrorNumber pathNotFound = 76;
// Our own: a word list from which the marker rules can never form a pair.
constexpr ErrorNumber noAliasCanBeFormed = 80;
constexpr ErrorNumber unprintableError = 255;
}  // namespace error

// A fatal run error, thrown by fatalError and caught only by the run-time frame.
struct RunError {
    ErrorNumber number;
    // What happened in today's words, for the one line on standard error after the report:
    // "FILE: what, and where it helps, what to do". Empty when the place that found the failure
    // has nothing to add to the report.
    std::string detail;
};

// Raises the run error `number`. Never returns.
[[noreturn]] void fatalError(ErrorNumber number);
// The same, with the line that says what happened (see RunError::detail).
[[noreturn]] void fatalError(ErrorNumber number, std::string detail);

// A request the run turns down before it has shown or written anything, as a command line that
// cannot be carried out is turned down: the frame writes "keldo: " and `message` on standard
// error, reports nothing on standard output, and ends with exit code 2. Raised where the
// contradiction is found (the list's bytes against --encoding, a file's rule line against
// --append).
struct Refusal {
    std::string message;
};

[[noreturn]] void refuse(std::string message);

// The system's own words for the error `errnoValue`, as strerror gives them.
std::string systemReason(int errnoValue);

}  // namespace keldo
