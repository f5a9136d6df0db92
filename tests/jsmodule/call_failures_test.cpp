/*
 * Checks how text written for the command line, and the exceptions that end a call, become what
 * the module's caller sees. inModuleTerms rewrites a line, and callFailureOf turns an exception
 * and the step it ended into a kind, a code and a message worded the same way. The first test
 * feeds fixed lines, the second takes its lines from the real parser by walking optionTable, and
 * the third pairs exceptions with steps.
 */
#include "jsmodule/call_failures.h"

#include <gtest/gtest.h>

#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/run_error.h"
#include "run/option_table.h"
#include "run/options.h"

namespace keldo {
namespace {

// A name is replaced only where it stands whole and outside quotes: --count becomes count, while
// x--count and --counter stay. How it is replaced depends on the option: --lf turns into "lf:
// true", --encoding=cp437 into "encoding: cp437", and -n N into "count N".
TEST(CallFailures, LinesNameTheModulesOptionsAndList) {
    const struct {
        const char* line;
        // Takes the place of KELDO.DAT in the line. The rows use both "list" and "words", so a
        // name fixed inside the function would fail.
        const char* listName;
        const char* inModule;
    } cases[] = {
        {"invalid time '25:00' for --at: use HH:MM, HH:MM:SS or HH:MM:SS.hh", "list",
         "invalid time '25:00' for at: use HH:MM, HH:MM:SS or HH:MM:SS.hh"},
        // What the line quotes is the caller's value, whatever it says.
        {"invalid time '--count' for --at: use HH:MM", "list", "invalid time '--count' for at: use HH:MM"},
        {"invalid encoding 'utf'$'\\033''--at' for --encoding: use auto", "list",
         "invalid encoding 'utf'$'\\033''--at' for encoding: use auto"},
        {"invalid encoding $'--at\\'x' for --encoding", "list", "invalid encoding $'--at\\'x' for encoding"},
        {"\"Bob's --lf\" and --lf", "list", "\"Bob's --lf\" and lf: true"},
        {"KELDO.DAT: word 2 is not valid UTF-8 at its byte 2 (0x82); name its encoding with --encoding=cp437, latin1 or "
         "cp1252",
         "list", "list: word 2 is not valid UTF-8 at its byte 2 (0x82); name its encoding with encoding: cp437, latin1 or cp1252"},
        {"KELDO.DAT: no alias can be formed: ...: --lf reads each such line as a word", "words",
         "words: no alias can be formed: ...: lf: true reads each such line as a word"},
        {"--unique goes with --count, which prints the aliases: add -n N", "list",
         "unique: true goes with count, which prints the aliases: add count N"},
        {"No alias can be formed from KELDO.DAT", "words", "No alias can be formed from words"},
        // The options the module does not have, and what only looks like a name, stay.
        {"--count and --stats cannot be used together", "list", "count and --stats cannot be used together"},
        {"x--count --counter -nx KELDO.DATA 'KELDO.DAT' -", "list", "x--count --counter -nx KELDO.DATA 'KELDO.DAT' -"},
        {"", "list", ""},
    };
    // All rows share this one check, so the line is printed to tell which of them failed.
    for (const auto& c : cases) EXPECT_EQ(inModuleTerms(c.line, c.listName), c.inModule) << c.line;
}

// Every line the parser has for a value of an option the module passes on names that option as
// the module does, and none of the command line's names.
TEST(CallFailures, TheParsersRefusalsOfTheModulesValuesNameNoCommandLine) {
    for (const OptionRow& row : optionTable) {
        // A row without a moduleName has nothing to look for: the search below would be for a lone
        // space, which nearly any line contains.
        if (row.moduleName.empty() || row.valueNoun.empty() || row.key == OptionKey::list) continue;
        for (const std::string value : {"", "bogus"}) {
            const std::vector<std::string> arguments{"--count=5", "--" + std::string(row.longName) + "=" + value};
            // The views point into `arguments`, which has to stay alive and unchanged for as long
            // as they are used.
            const std::vector<std::string_view> views(arguments.begin(), arguments.end());
            const auto parsed = parseOptions(views, false);
            const UsageError* refused = std::get_if<UsageError>(&parsed);
            // Some options take any text, as --key does, so "bogus" may be accepted; there is then
            // no line to check.
            if (refused == nullptr) continue;
            const std::string line = inModuleTerms(refused->message, "list");
            SCOPED_TRACE(line);
            // The leading space keeps a short name from being found inside a longer word, such as
            // "at" in "format".
            EXPECT_NE(line.find(" " + std::string(row.moduleName)), std::string::npos);
            EXPECT_EQ(line.find("--" + std::string(row.longName)), std::string::npos);
            EXPECT_EQ(line.find("KELDO.DAT"), std::string::npos);
        }
    }
}

// Wraps a RunError as callFailureOf receives it, without a throw and catch here. With `detail`
// left empty the message has to come from the error number alone, as the "no detail" row expects.
std::exception_ptr raised(ErrorNumber number, std::string detail = {}) {
    return std::make_exception_ptr(RunError{number, std::move(detail)});
}

// The same error number gives different codes by step: illegalFunctionCall is badList while the
// list is read but aliasTooLong while aliases are made. KELDO.DAT in a detail becomes "words", the
// list name passed for every row.
TEST(CallFailures, EachFailureHasItsKindAndCode) {
    const struct {
        const char* name;
        std::exception_ptr ended;
        CallStep step;
        // Decides between two codes when aliases run out: noAliasCanBeFormed at CallStep::aliases
        // is tooFewDifferent with it set and noAlias without.
        bool allDifferentGiven;
        FailureKind kind;
        // Empty for a refused value, which is told apart by its kind, rangeError, instead of by a
        // code.
        std::string_view code;
        const char* message;
    } cases[] = {
        {"a value refused", std::make_exception_ptr(UsageError{"invalid count 'x' for --count: use a whole number"}),
         CallStep::options, false, FailureKind::rangeError, {}, "invalid count 'x' for count: use a whole number"},
        {"bytes not of the encoding", std::make_exception_ptr(Refusal{"KELDO.DAT: word 2 is not valid UTF-8"}), CallStep::list,
         false, FailureKind::error, failure_code::badList, "words: word 2 is not valid UTF-8"},
        {"too many words", raised(error::subscriptOutOfRange, "KELDO.DAT: 16777216 words"), CallStep::list, false,
         FailureKind::error, failure_code::badList, "words: 16777216 words"},
        {"a word too long", raised(error::illegalFunctionCall, "KELDO.DAT: a word of more than 32 766 bytes"),
         CallStep::list, false, FailureKind::error, failure_code::badList, "words: a word of more than 32 766 bytes"},
        {"no memory for the list", raised(error::outOfMemory, "no memory left"), CallStep::list, false, FailureKind::error,
         failure_code::outOfMemory, "no memory left"},
        {"no pair", raised(error::noAliasCanBeFormed, "KELDO.DAT: no alias can be formed"), CallStep::start, false,
         FailureKind::error, failure_code::noAlias, "words: no alias can be formed"},
        {"no pair drawn", raised(error::noAliasCanBeFormed, "no alias can be formed: the generator never draws"),
         CallStep::aliases, false, FailureKind::error, failure_code::noAlias, "no alias can be formed: the generator never draws"},
        {"too few different", raised(error::noAliasCanBeFormed, "KELDO.DAT: the list gives only 2"), CallStep::aliases, true,
         FailureKind::error, failure_code::tooFewDifferent, "words: the list gives only 2"},
        {"an alias too long", raised(error::illegalFunctionCall, "two words of the list are too long"), CallStep::aliases,
         false, FailureKind::error, failure_code::aliasTooLong, "two words of the list are too long"},
        {"memory that ran out", std::make_exception_ptr(std::bad_alloc{}), CallStep::aliases, false, FailureKind::error,
         failure_code::outOfMemory, "Out of memory"},
        {"no detail", raised(error::noAliasCanBeFormed), CallStep::start, false, FailureKind::error, failure_code::noAlias,
         "No alias can be formed from words"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CallFailure failure = callFailureOf(c.ended, c.step, "words", c.allDifferentGiven);
        EXPECT_EQ(failure.kind, c.kind);
        EXPECT_EQ(failure.code, c.code);
        EXPECT_EQ(failure.message, c.message);
    }
    // An exception of a type the function does not know is thrown on as it was, here an int,
    // rather than reported as a failure of the call.
    EXPECT_THROW(callFailureOf(std::make_exception_ptr(42), CallStep::aliases, "list", false), int);
}

}  // namespace
}  // namespace keldo
