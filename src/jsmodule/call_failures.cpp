#include "jsmodule/call_failures.h"

#include <new>
#include <utility>

#include "base/run_error.h"
#include "run/option_table.h"
#include "run/options.h"
#include "run/run_report.h"
#include "wordlist/list_file.h"

namespace keldo {

namespace {

bool nameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// Whether `name` stands at `at` in `line` as a word of its own: nothing of a name right before
// it or right after it.
bool standsAt(std::string_view line, std::size_t at, std::string_view name) {
    if (line.substr(at, name.size()) != name) return false;
    if (at > 0 && nameCharacter(line[at - 1])) return false;
    const std::size_t end = at + name.size();
    return end == line.size() || !nameCharacter(line[end]);
}

// Where the quoted text that starts at `at` ends ('...', $'...' with its escapes, "..."), as
// quoted() and quotedName() write one; `at` itself when none starts there.
std::size_t quotedEnd(std::string_view line, std::size_t at) {
    if (line[at] == '\'' || line[at] == '"') {
        const std::size_t close = line.find(line[at], at + 1);
        return close == std::string_view::npos ? line.size() : close + 1;
    }
    if (line.substr(at, 2) == "$'") {
        for (std::size_t i = at + 2; i < line.size(); ++i) {
            if (line[i] == '\\') {
                ++i;
            } else if (line[i] == '\'') {
                return i + 1;
            }
        }
        return line.size();
    }
    return at;
}

// The option of the table named at `at` in `line` (--count, --encoding=, -n), as the module
// names it, and how many bytes of the line it takes; {} when none is.
struct NamedOption {
    std::string inModule;
    std::size_t length = 0;
};

// The block text whose file (blockTextFile) stands at `at` in `line`, as `blocks` names it.
NamedOption blockTextAt(std::string_view line, std::size_t at, BlockTexts blocks) {
    const std::size_t start = at + blockTextFolder.size() + 1;
    if (line.substr(at, blockTextFolder.size()) != blockTextFolder || line.substr(start - 1, 1) != "/") return {};
    std::size_t end = start;
    while (end < line.size() && line[end] >= '0' && line[end] <= '9') ++end;
    if (end == start || !standsAt(line, at, line.substr(at, end - at))) return {};
    if (blocks == BlockTexts::one) return {"block", end - at};
    return {"block[" + std::string(line.substr(start, end - start)) + "]", end - at};
}

NamedOption optionAt(std::string_view line, std::size_t at, BlockTexts blocks) {
    // "--block FILE", as the naming options are given back: the text is the option.
    constexpr std::string_view blockOption = "--block ";
    if (line.substr(at, blockOption.size()) == blockOption && (at == 0 || !nameCharacter(line[at - 1]))) {
        if (const NamedOption text = blockTextAt(line, at + blockOption.size(), blocks); text.length != 0) {
            return {text.inModule, blockOption.size() + text.length};
        }
    }
    for (const OptionRow& row : optionTable) {
        if (row.moduleName.empty()) continue;
        const std::string longName = "--" + std::string(row.longName);
        if (standsAt(line, at, longName)) {
            const bool withValue = line.substr(at + longName.size(), 1) == "=";
            if (withValue) return {std::string(row.moduleName) + ": ", longName.size() + 1};
            return {std::string(row.moduleName) + (row.valueName.empty() ? ": true" : ""), longName.size()};
        }
        if (row.shortName != 0 && standsAt(line, at, std::string{'-', row.shortName})) {
            return {std::string(row.moduleName), 2};
        }
    }
    return {};
}

std::string_view codeOfRunError(ErrorNumber number, CallStep step, bool allDifferentGiven) {
    if (number == error::outOfMemory) return failure_code::outOfMemory;
    switch (step) {
    case CallStep::options:
    case CallStep::list: return failure_code::badList;
    case CallStep::start: return failure_code::noAlias;
    case CallStep::aliases:
        if (number == error::illegalFunctionCall) return failure_code::aliasTooLong;
        return allDifferentGiven ? failure_code::tooFewDifferent : failure_code::noAlias;
    }
    return failure_code::badList;
}

}  // namespace

std::string blockTextFile(std::size_t index) { return std::string(blockTextFolder) + "/" + std::to_string(index); }

std::string inModuleTerms(std::string_view line, std::string_view listName, BlockTexts blocks) {
    std::string terms;
    for (std::size_t at = 0; at < line.size();) {
        if (const std::size_t end = quotedEnd(line, at); end != at) {
            terms += line.substr(at, end - at);
            at = end;
            continue;
        }
        if (line[at] == '-' || line[at] == '/') {
            const NamedOption named = line[at] == '-' ? optionAt(line, at, blocks) : blockTextAt(line, at, blocks);
            if (named.length != 0) {
                terms += named.inModule;
                at += named.length;
                continue;
            }
        }
        if (standsAt(line, at, defaultListName)) {
            terms += listName;
            at += std::string_view(defaultListName).size();
            continue;
        }
        terms += line[at++];
    }
    return terms;
}

CallFailure callFailureOf(std::exception_ptr ended, CallStep step, std::string_view listName, bool allDifferentGiven,
                          BlockTexts blocks) {
    try {
        std::rethrow_exception(ended);
    } catch (const UsageError& refused) {
        return {FailureKind::rangeError, {}, inModuleTerms(refused.message, listName, blocks)};
    } catch (const Refusal& refusal) {
        // The list is read before the run starts; what the start refuses is a block text.
        std::string message = inModuleTerms(refusal.message, listName, blocks);
        if (step == CallStep::start) return {FailureKind::rangeError, {}, std::move(message)};
        return {FailureKind::error, failure_code::badList, std::move(message)};
    } catch (const RunError& failure) {
        return {FailureKind::error, codeOfRunError(failure.number, step, allDifferentGiven),
                inModuleTerms(errorMessage(failure), listName, blocks)};
    } catch (const std::bad_alloc&) {
        return {FailureKind::error, failure_code::outOfMemory, errorMessage(RunError{error::outOfMemory, {}})};
    }
}

}  // namespace keldo
