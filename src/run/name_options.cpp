/*
 * Turns the naming options into the rules that aliases pass, and back into command-line text.
 * asksForNaming gates namingRules, so without a naming option no block file is read and default
 * rules come back. checkedNamingRules builds on both directions: it makes the rules, then hands
 * the check the text of the options that made them.
 */
#include "run/name_options.h"

#include <sys/stat.h>

#include <utility>

#include "base/quoted.h"
#include "naming/written_aliases.h"

namespace keldo {

namespace {

std::string_view caseName(LetterCase letterCase) {
    switch (letterCase) {
    case LetterCase::asis: return "asis";
    case LetterCase::lower: return "lower";
    case LetterCase::upper: return "upper";
    case LetterCase::title: return "title";
    }
    return "asis";
}

}  // namespace

bool asksForNaming(const Options& options) {
    return !options.blockFiles.empty() || options.letterCase != LetterCase::asis || options.ascii || options.maxLength != 0;
}

NameRules namingRules(const Options& options, const WordList& words, std::string_view delimiter) {
    if (!asksForNaming(options)) return {};
    NameChoices choices;
    for (const std::string& file : options.blockFiles) readBlockFile(choices.blocks, file);
    choices.letterCase = options.letterCase;
    choices.ascii = options.ascii;
    choices.maxLength = options.maxLength;
    choices.delimiter = std::string(delimiter);
    return NameRules(words, std::move(choices));
}

NameRules checkedNamingRules(const Options& options, const WordList& words, std::string_view delimiter,
                             std::string_view listName) {
    NameRules rules = namingRules(options, words, delimiter);
    if (!rules.none()) {
        // With a naming option given, the text has at least one piece and begins with a blank,
        // which substr(1) below drops: " --ascii --max-length=12" is handed on as "--ascii
        // --max-length=12".
        std::string given = namingOptionsText(options);
        if (options.maxLength != 0 && delimiter != " ") given += " -d " + quoted(delimiter);
        requireSomeAliasPasses(words, rules, listName, given.substr(1));
    }
    return rules;
}

bool leadsToAStream(const std::string& name) {
    struct stat status {};
    // stat follows symbolic links, so a link to a regular file is no stream, while a directory
    // counts as one.
    return ::stat(name.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
}

std::string namingOptionsText(const Options& options, StreamBlockFiles streams) {
    std::string text;
    for (const std::string& file : options.blockFiles) {
        // Skips the whole piece, so the text can come out empty when streams were the only naming
        // options.
        if (streams == StreamBlockFiles::leftOut && leadsToAStream(file)) continue;
        text += " --block " + quotedName(file);
    }
    if (options.letterCase != LetterCase::asis) text += " --case=" + std::string(caseName(options.letterCase));
    if (options.ascii) text += " --ascii";
    if (options.maxLength != 0) text += " --max-length=" + std::to_string(options.maxLength);
    return text;
}

}  // namespace keldo
