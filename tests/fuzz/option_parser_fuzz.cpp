// The option parser fed any argument vector: it never fails but with a usage error that says
// why; what follows "--" is the command tail, word for word; every time of day it accepts is one.
//
// Input: the arguments, separated by NUL bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "main/options.h"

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

void checkParse(const std::vector<std::string_view>& arguments) {
    const auto parsed = parseOptions(arguments);
    if (const auto* refused = std::get_if<UsageError>(&parsed)) {
        require(!refused->message.empty(), "a usage error that says nothing");
        return;
    }
    const Options& options = std::get<Options>(parsed);
    if (options.at) require(validTime(*options.at), "--at took a time of day that is none");
    require(options.hasTail || options.commandTail.empty(), "a command tail without arguments");
}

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
    checkParse(arguments);
    for (std::string_view argument : arguments) {
        if (const auto time = parseTimeOfDay(argument)) require(validTime(*time), "a time of day that is none");
    }

    // After "--" every argument is the command tail, joined by single blanks.
    std::vector<std::string_view> afterMark{"--"};
    afterMark.insert(afterMark.end(), arguments.begin(), arguments.end());
    const auto parsed = parseOptions(afterMark);
    const auto* options = std::get_if<Options>(&parsed);
    require(options != nullptr, "arguments after -- refused");
    std::string tail;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) tail += ' ';
        tail += arguments[i];
    }
    require(options->mode == Mode::screen, "an argument after -- read as an option");
    require(options->commandTail == tail && options->hasTail == !arguments.empty(), "the tail after -- changed");
    return 0;
}
