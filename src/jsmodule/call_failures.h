// What ends a call of the JavaScript module early, in the module's own terms: the kind of error
// its script throws, the code it carries and its message. The program's messages name its command
// line (--count, -n) and its list (KELDO.DAT); a caller of the module passed `count` and `list`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace keldo {

// The step of a call under way when it failed, which tells what the failure was about.
enum class CallStep : std::uint8_t {
    options,  // the options, parsed as the command line
    list,     // the list, loaded
    start,    // the first steps of the count mode: the list's pairs checked, the generator seeded
    aliases,  // the aliases, batch by batch
};

// A RangeError for an option's value the program refuses (the script has checked each value's
// type before); an Error with one of the codes below for what the list gives.
enum class FailureKind : std::uint8_t { rangeError = 1, error = 2 };

namespace failure_code {
// The list cannot be read: too many words, a word too long, bytes that are not its encoding.
inline constexpr std::string_view badList = "BAD_LIST";
// The list has no two words that form an alias.
inline constexpr std::string_view noAlias = "NO_ALIAS";
// Under `unique`, the list gives fewer different aliases than the count.
inline constexpr std::string_view tooFewDifferent = "TOO_FEW_DIFFERENT";
// Two words of the list are too long to stand together in one alias.
inline constexpr std::string_view aliasTooLong = "ALIAS_TOO_LONG";
// The module's memory ran out.
inline constexpr std::string_view outOfMemory = "OUT_OF_MEMORY";
}  // namespace failure_code

// How a call gave its block texts, which its messages name them by: one string, `block`; an
// array, each `block[i]`.
enum class BlockTexts : std::uint8_t { one, array };

// The folder of the module's file system where a call's block texts are put for its run to read
// as --block files: block text `index` (from 0) as blockTextFile(index), "/block/0", which the
// program's lines name.
inline constexpr std::string_view blockTextFolder = "/block";
std::string blockTextFile(std::size_t index);

struct CallFailure {
    FailureKind kind = FailureKind::error;
    // One of failure_code; empty for a RangeError.
    std::string_view code;
    std::string message;
};

// What the exception `ended` makes of a call that failed at `step`, the list named `listName`
// ("list" or "words", as the call gave it), its block texts given as `blocks`.
// `allDifferentGiven`: the run had given every different alias the list has
// (AliasRun::allDifferentGiven). A block text refused (a line that is no rule) is a value
// refused, as the program's exit status 2 has it. Rethrows what is no failure of a call.
CallFailure callFailureOf(std::exception_ptr ended, CallStep step, std::string_view listName, bool allDifferentGiven,
                          BlockTexts blocks = BlockTexts::array);

// `line`, a message of the program, with the names of the command line put in the module's terms:
// each option the module has (optionTable's moduleName) as the module names it, "lf: true" for
// one without a value ("--lf"), "encoding: cp437" for one with it ("--encoding=cp437"), and
// KELDO.DAT as `listName`, and each block text's file (blockTextFile), after --block or alone, as
// `blocks` names it. What the line quotes (a value as given) stays as it is.
std::string inModuleTerms(std::string_view line, std::string_view listName, BlockTexts blocks = BlockTexts::array);

}  // namespace keldo
