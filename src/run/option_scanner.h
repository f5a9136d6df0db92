// Reads a command line as getopt_long does, given only how each option is spelled: which
// arguments are options, which option each is and its value, and which are the words of the
// command tail. What an option means is the caller's.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace keldo {

// How one option is written.
struct OptionSpelling {
    char shortName = 0;  // 0: the long form only
    std::string_view longName;
    bool takesValue = false;
    bool endsScan = false;  // nothing after it is read (--help, --version)
};

// An option found: its place among the spellings, and its value (empty for one that takes none).
struct ScannedOption {
    std::size_t index = 0;
    std::string_view value;
};

struct Scan {
    // In the order they stand, up to the first that ends the scan or the argument that could not
    // be read.
    std::vector<ScannedOption> options;
    // The arguments that are not options, then every one after "--" (or, with POSIXLY_CORRECT,
    // from the first that is not an option on), in order. When the scan stops early (at an option
    // that ends it, or a refusal), only the words before that point.
    std::vector<std::string_view> words;
    // getopt's line, without the program's name, for the argument that could not be read after
    // `options`; empty when every argument was read.
    std::string refusal;
    // The last of `options` ends the scan.
    bool ended = false;
};

// Scans `arguments` (the command line after the program's name). Short options may be bundled
// (-an5 is -a -n 5), a short option's value follows it at once or as the next argument; a long
// option may be shortened to any unambiguous beginning and takes its value after "=" or as the
// next argument. "-" alone is a word; "--" ends the options. Options are found wherever they
// stand, unless `posixlyCorrect`, where the first word ends them as POSIX has it.
Scan scanArguments(std::span<const std::string_view> arguments, std::span<const OptionSpelling> spellings,
                   bool posixlyCorrect);

}  // namespace keldo
