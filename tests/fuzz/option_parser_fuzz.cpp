// The option parser fed any argument vector, with and without POSIXLY_CORRECT: it never fails but
// with a usage error that says why, and refuses what its scanner cannot read; what follows "--" is
// the command tail, word for word; words that are not options are the tail in both orders; every
// time of day it accepts is one. The scanner, on the table's options, finds only what stands in
// the arguments: each word one of them, in order, and each value a piece of one.
//
// Input: the arguments, separated by NUL bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "run/option_scanner.h"
#include "run/option_table.h"
#include "run/options.h"

namespace keldo {
namespace {

void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

bool validTime(const TimeOfDay& time) {
    return time.hour >= 0 && time.hour <= 23 && time.minute >= 0 && time.minute <= 59 && time.second >= 0 &&
           time.second <= 59 && time.hundredths >= 0 && time.hundredths <= 99;
}

void checkParse(const std::vector<std::string_view>& arguments, bool posixlyCorrect) {
    const auto parsed = parseOptions(arguments, posixlyCorrect);
    if (const auto* refused = std::get_if<UsageError>(&parsed)) {
        require(!refused->message.empty(), "a usage error that says nothing");
        return;
    }
    const Options& options = std::get<Options>(parsed);
    if (options.at) require(validTime(*options.at), "--at took a time of day that is none");
    require(options.hasTail || options.commandTail.empty(), "a command tail without arguments");
}

std::vector<OptionSpelling> tableSpellings() {
    std::vector<OptionSpelling> spellings;
    for (const OptionRow& row : optionTable) {
        spellings.push_back({row.shortName, row.longName, !row.valueName.empty(), row.endsParse});
    }
    return spellings;
}

bool within(std::string_view piece, std::string_view argument) {
    return piece.data() >= argument.data() && piece.data() + piece.size() <= argument.data() + argument.size();
}

void checkScan(const std::vector<std::string_view>& arguments, bool posixlyCorrect) {
    static const std::vector<OptionSpelling> spellings = tableSpellings();
    const Scan scan = scanArguments(arguments, spellings, posixlyCorrect);
    std::size_t next = 0;
    for (const std::string_view word : scan.words) {
        while (next < arguments.size() && arguments[next].data() != word.data()) ++next;
        require(next < arguments.size() && arguments[next].size() == word.size(), "a word that is no argument");
        ++next;
    }
    for (const ScannedOption& option : scan.options) {
        require(option.index < spellings.size(), "an option the spellings do not have");
        if (!spellings[option.index].takesValue) {
            require(option.value.empty(), "a value for an option that takes none");
        } else {
            require(std::any_of(arguments.begin(), arguments.end(),
                                [&](std::string_view argument) { return within(option.value, argument); }),
                    "a value that is not a piece of an argument");
        }
    }
    require(!scan.ended || (!scan.options.empty() && spellings[scan.options.back().index].endsScan),
            "the scan ended without an option that ends it");
    require(scan.refusal.empty() || !scan.ended, "a scan both ended and refused");
    if (!scan.refusal.empty()) {
        require(std::holds_alternative<UsageError>(parseOptions(arguments, posixlyCorrect)),
                "the parser took what its scanner refused");
    }
}

std::string joined(const std::vector<std::string_view>& words) {
    std::string tail;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) tail += ' ';
        tail += words[i];
    }
    return tail;
}

bool isOption(std::string_view argument) { return argument.size() >= 2 && argument[0] == '-'; }

}  // namespace
}  // namespace keldo

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace keldo;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> arguments;
    for (std::size_t start = 0; start <= input.size();) {
        const std::size_t end = std::min(input.find('\0', start), input.size());
        arguments.push_back(input.substr(start, end - start));
        start = end + 1;
    }
    if (size == 0) arguments.clear();
    checkParse(arguments, false);
    checkParse(arguments, true);
    checkScan(arguments, false);
    checkScan(arguments, true);
    for (std::string_view argument : arguments) {
        if (const auto time = parseTimeOfDay(argument)) require(validTime(*time), "a time of day that is none");
    }

    // After "--" every argument is the command tail, joined by single blanks.
    std::vector<std::string_view> afterMark{"--"};
    afterMark.insert(afterMark.end(), arguments.begin(), arguments.end());
    for (const bool posixlyCorrect : {false, true}) {
        const auto parsed = parseOptions(afterMark, posixlyCorrect);
        const auto* options = std::get_if<Options>(&parsed);
        require(options != nullptr, "arguments after -- refused");
        require(options->mode == Mode::screen, "an argument after -- read as an option");
        require(options->commandTail == joined(arguments) && options->hasTail == !arguments.empty(),
                "the tail after -- changed");
    }

    // Words that are not options: the whole tail in either order. In POSIX order so is everything
    // from the first of them on, options or not.
    if (std::none_of(arguments.begin(), arguments.end(), isOption)) {
        for (const bool posixlyCorrect : {false, true}) {
            const auto parsed = parseOptions(arguments, posixlyCorrect);
            const auto* options = std::get_if<Options>(&parsed);
            require(options != nullptr && options->commandTail == joined(arguments), "plain words taken otherwise");
        }
    } else if (!arguments.empty() && !isOption(arguments.front())) {
        const auto parsed = parseOptions(arguments, true);
        const auto* options = std::get_if<Options>(&parsed);
        require(options != nullptr && options->commandTail == joined(arguments),
                "POSIXLY_CORRECT took an option after the first word");
    }
    return 0;
}
