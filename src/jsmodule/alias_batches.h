// One call of the JavaScript module's aliases(): what `keldo -n` does with the same options and
// list, its aliases kept in memory for the module's script to read in batches instead of written
// to standard output.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_encoding.h"
#include "generator/random_source.h"
#include "main/options.h"
#include "wordlist/word_list.h"

namespace keldo {

// A call under way: the list as loaded, the encoding it is read in, the generator, and the
// word numbers of the aliases in the script's table (see AliasBatch).
struct AliasRun {
    WordList words;
    TextEncoding encoding = TextEncoding::cp437;
    RandomSource random;
    std::uint64_t left = 0;  // aliases still to give
    // Slot by slot, the word numbers of the alias whose text the script keeps there (the lead
    // word's in the high half); 0 for a slot that holds none yet. A power of two of slots.
    std::vector<std::uint32_t> table;
};

// The options of a call: `arguments` parsed as the program parses its command line. They are
// formed by the module's script from its own options (--count=N, --at=WHEN, --lf, --encoding=E),
// so that every value is taken, or turned down with the same line, as on the command line. Raises
// the UsageError of a command line the parser refuses.
Options aliasRunOptions(std::span<const std::string_view> arguments);

// The list of a call given as the bytes of a list file: written as KELDO.DAT in `folder` (which
// holds nothing else of the call's), read there by the loader as `keldo -n` reads KELDO.DAT in the
// current folder, and removed again. Raises the loader's run errors.
WordList loadListBytes(std::string_view bytes, const Options& options, const std::string& folder);

// Starts a call on `words` as `keldo -n` starts once its list is loaded: the encoding chosen and
// checked, the pairs checked, the generator seeded. Raises the Refusal and the run errors that
// `keldo -n` reports before its first alias.
AliasRun startAliasRun(const Options& options, WordList words);

// Some aliases of a run as the script reads them. Aliases repeat (a list of a few hundred words
// has a few tens of thousands of them), and a JavaScript string costs far more than an alias
// does, so the script keeps the text of each alias given in a table, one alias a slot, the slot
// picked by its word numbers; the batch gives a text only when its slot holds another alias. The
// run keeps the word numbers of the table, the script the texts, filled alike.
struct AliasBatch {
    // For each alias of the batch, in order, its slot in the table; newText is added when its
    // text is the next one in `text`, to be kept in the slot from now on.
    static constexpr std::uint32_t newText = 1u << 31;
    std::vector<std::uint32_t> slots;
    // The new texts, each in UTF-8 whatever the list's encoding, one after another.
    std::string text;
    // Where each new text ends, counted in UTF-16 code units (the units of a JavaScript string)
    // from the start of `text`.
    std::vector<std::uint32_t> ends;
};

// Replaces `batch` with the run's next aliases: as many as are left, or as make about
// `textBytes` bytes of new text or `slots` aliases. Empty once every alias is given. Raises the
// run errors that `keldo -n` meets on the way.
void nextBatch(AliasRun& run, AliasBatch& batch, std::size_t textBytes, std::size_t slots);

}  // namespace keldo
