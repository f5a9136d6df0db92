// The naming options of a run (--block, --case, --ascii, --max-length) as the rules its aliases
// pass, and as the command line gives them again.
#pragma once

#include <string>
#include <string_view>

#include "naming/name_rules.h"
#include "run/options.h"
#include "wordlist/word_list.h"

namespace keldo {

// Whether any naming option was given: without one a run has no rules and costs nothing more.
bool asksForNaming(const Options& options);

// The rules of the naming options on the aliases of `words`, `delimiter` standing between the
// words (a blank on the screen, -d's text for -n), the block files read in order. Refuses a block
// file that cannot be read or holds a line that is no rule. No rules when none was given.
NameRules namingRules(const Options& options, const WordList& words, std::string_view delimiter);

// The rules, and a check that they let some alias pass (requireSomeAliasPasses): the list named
// as `listName`.
NameRules checkedNamingRules(const Options& options, const WordList& words, std::string_view delimiter,
                             std::string_view listName);

// Whether `name` leads, where it stands now, to anything but a regular file (a pipe, a FIFO, a
// terminal, the /dev/fd/N of a process substitution): a stream, which a command cannot name again
// to read the same bytes. A name that leads nowhere is no stream.
bool leadsToAStream(const std::string& name);

// Whether a command line that gives the naming options again names the block files that are
// streams (leadsToAStream), or leaves them out.
enum class StreamBlockFiles { named, leftOut };

// The naming options as a command line gives them: " --block FILE --case=lower --ascii
// --max-length=12", each with its blank before it; the file names quoted as a shell reads them.
std::string namingOptionsText(const Options& options, StreamBlockFiles streams = StreamBlockFiles::named);

}  // namespace keldo
