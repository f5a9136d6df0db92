// The command line: options and the words of the command tail, in any order. A pure function from
// the arguments to what the run is to do, or to the usage error that refuses them; nothing is
// opened or printed here, so that every argument vector can be tried on it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "generator/random_source.h"
#include "naming/word_text.h"
#include "wordlist/list_encoding.h"

namespace keldo {

enum class Mode : std::uint8_t {
    screen,   // the full-screen program
    help,     // the usage text on standard output
    version,  // the name and version on standard output
    count,    // aliases on standard output, no screen, no output file
    stats,    // the list's figures on standard output, no screen, no output file
};

// How --count writes each alias: its line, or a record of CSV or JSON.
enum class OutputFormat : std::uint8_t { text, csv, json };

struct Options {
    Mode mode = Mode::screen;
    // --at: the time of day to seed from instead of the clock's reading.
    std::optional<TimeOfDay> at;
    // --key: the text to seed from instead of the clock.
    std::optional<std::string> key;
    // --count: how many aliases.
    std::uint64_t count = 0;
    // --delimiter: what stands between the two words of each alias --count prints.
    std::string delimiter = " ";
    // --unique: --count prints no alias twice.
    bool unique = false;
    // --format: how --count writes the aliases.
    OutputFormat format = OutputFormat::text;
    // --list: the word list file as given ("-" for standard input); empty for KELDO.DAT in the
    // current folder.
    std::string listFile;
    // --lf: a line end of LF alone ends an item.
    bool lfEndsItems = false;
    // --block: the block files, in the order given.
    std::vector<std::string> blockFiles;
    // --case, --ascii, --max-length (0: none): how each alias is written, and which are left out.
    LetterCase letterCase = LetterCase::asis;
    bool ascii = false;
    std::uint64_t maxLength = 0;
    // --append: keep what the output file holds.
    bool append = false;
    // --force: write to an output file that holds no KELDO aliases (another program's file).
    bool force = false;
    // --encoding: the list's bytes as the guess takes them, or as code page 437, UTF-8,
    // ISO 8859-1 or code page 1252.
    EncodingChoice encoding = EncodingChoice::automatic;
    // The arguments that are not options joined by single blanks, as the command tail has always
    // been formed; the output file name is formed from it.
    std::string commandTail;
    // Whether any argument was not an option (an output name was given).
    bool hasTail = false;
};

// A refused command line: the line that says why, without the program's name in front.
struct UsageError {
    std::string message;
};

// Parses `arguments` (the command line after the program's name) for the options of optionTable
// (run/option_table.h), read as getopt_long reads them (run/option_scanner.h): short options may
// be bundled (-an5 is -a -n 5), a short option's value follows it at once or as the next
// argument, a long option may be shortened to any unambiguous prefix and takes its value after
// "=" or as the next argument. Options are taken wherever they stand before "--"; the arguments
// that are not options ("-" alone is one) and everything after "--" are the command tail, in
// order. With `posixlyCorrect` (POSIXLY_CORRECT in the environment) the options end at the first
// argument that is not one, as POSIX has it. --help and --version end the parse where they
// stand. The first refusal wins: an argument getopt cannot read or a value before it that is
// refused, in the order they stand (getopt's own lines, and the table's), then the first clash
// of the table among the options given.
std::variant<Options, UsageError> parseOptions(std::span<const std::string_view> arguments, bool posixlyCorrect);

// The time of day a --at value names: HH:MM, HH:MM:SS or HH:MM:SS.hh, the hour 0 to 23 in one or
// two digits, the rest in two; empty when malformed.
std::optional<TimeOfDay> parseTimeOfDay(std::string_view text);

// The usage text of --help, `manualCommand` the command that shows the man page ("man keldo").
// Its last line says where to report a fault: the contact the build was configured with
// (KELDO_PACKAGE_CONTACT), as the man page's REPORTING BUGS does.
std::string usageText(std::string_view manualCommand);

// The text of --version, as GNU programs give it: the name and version, then the copyright, the
// licence and the warranty, a line each.
std::string versionText();

}  // namespace keldo
