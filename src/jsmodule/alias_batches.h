// One call of the JavaScript module's aliases(): what `keldo -n --list KELDO.DAT` does with the
// same options and list, its aliases kept in memory for the module's script to read in batches
// instead of written to standard output.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "run/alias_records.h"
#include "run/counted_aliases.h"
#include "run/options.h"
#include "wordlist/word_list.h"

namespace keldo {

// The options of a call: `arguments` parsed as the program parses its command line. The module's
// script forms them from its own options (--count=N, --at=WHEN, --key=TEXT, --lf, --encoding=E,
// --delimiter=TEXT, --unique, --case=C, --ascii, --max-length=N, --format=F; the frame adds a
// --block=FILE for each block text), so that every value is taken, or turned down with the same
// line, as on the command line. The list is named KELDO.DAT, as --list KELDO.DAT names it: a list of
// any size. Raises the UsageError of a command line the parser refuses.
Options aliasRunOptions(std::span<const std::string_view> arguments);

// The list of a call given as the bytes of a list file, followed by ItemReader::paddingSize zero
// bytes; or as its words, each one word as it stands. Raise the loader's run errors and refusal.
WordList listOfBytes(std::string_view bytes, const Options& options);
WordList listOfWords(std::span<const std::string_view> words, const Options& options);

// Some aliases of a run as the script reads them. Aliases repeat (a list of a few hundred words
// has a few tens of thousands of them), and a JavaScript string costs far more than an alias
// does, so on such a list the script keeps the text of each alias given in a table, one alias a
// slot, the slot picked by its word numbers; the batch gives a text only when its slot holds
// another alias. The run keeps the word numbers of the table, the script the texts, filled
// alike. A run without a table gives every alias's text.
struct AliasBatch {
    // How many aliases the batch holds, and how many of them bring their text.
    std::size_t aliases = 0;
    std::size_t newTexts = 0;
    // With a table, the first `aliases`: for each alias of the batch, in order, its slot in the
    // table; newText is added when its text is the next one in `text`, to be kept in the slot
    // from now on. Without one, none.
    static constexpr std::uint32_t newText = 1u << 31;
    std::vector<std::uint32_t> slots;
    // The new texts, each in UTF-8 whatever the list's encoding, one after another (for a run
    // that gives its text, each followed by a line end): the first `textBytes` bytes of `text`.
    std::string text;
    std::size_t textBytes = 0;
    // The first `newTexts`: where each new text ends, counted in UTF-16 code units (the units of
    // a JavaScript string) from the start of `text`. None for a run that gives its text.
    std::vector<std::uint32_t> ends;
    // The slots, the text and the ends are kept at the size the largest batch needs, so that a
    // batch writes into them without making them anew.
};

// How the words of a list are written as UTF-8: as they are, held in UTF-8 or in ASCII alone;
// or as the characters that code page 437 has for their bytes.
enum class WordBytes : std::uint8_t { ascii, utf8, cp437 };

// A call under way, from its first alias to its last: the list as loaded, the aliases as --count
// gives them, and the word numbers of the aliases in the script's table (see AliasBatch).
class AliasRun {
public:
    // What the script makes of the run's batches: an array of the aliases; or the text keldo -n
    // writes, each alias followed by a line end (or, under --format, its records), which needs
    // neither a table nor the ends.
    enum class Given : std::uint8_t { aliases, text };

    // Starts as `keldo -n` starts once its list is loaded. Raises the run errors that it reports
    // before its first alias.
    AliasRun(const Options& options, WordList words, Given given);
    AliasRun(const AliasRun&) = delete;
    AliasRun& operator=(const AliasRun&) = delete;

    // The slots of the script's table: a power of two, or 0 for none.
    std::size_t tableSlots() const { return table_.size(); }
    std::uint64_t left() const { return left_; }
    // The different aliases the list's markers allow: at most as many different texts.
    std::uint64_t differentAliases() const;
    // The UTF-16 code units of the list's aliases (of their records, under --format), less the
    // line end after each: the fewest one can have, and about how many one has, the words it
    // draws from taken alike.
    struct AliasUnits {
        std::uint32_t shortest = 0;
        std::uint32_t mean = 0;
    };
    AliasUnits aliasUnits() const;
    // Whether the run ended because, under --unique, the list gave every different alias it has
    // and fewer than were asked for.
    bool allDifferentGiven() const { return allDifferentGiven_; }

    // Replaces `batch` with the run's next aliases: as many as are left, or as make about
    // `textBytes` bytes of new text, or `aliases` of them. Empty once every alias is given; the
    // first batch of a run under --format=csv holds the header line, even with no alias.
    // Raises the run errors that `keldo -n` meets on the way.
    void nextBatch(AliasBatch& batch, std::size_t textBytes, std::size_t aliases);

private:
    // nextBatch() for a list whose words are `form`.
    template <WordBytes form, bool withTable>
    void fill(AliasBatch& batch, std::size_t textBytes, std::size_t aliases);
    // Writes the text of `alias` at `out` (the delimiter's bytes from `delimiter` to
    // `delimiterEnd`, padding included); gives where it ends, adding its UTF-16 code units to
    // `units`.
    template <WordBytes form>
    [[gnu::always_inline]] inline char* putAlias(char* out, const AliasWords& alias, const char* delimiter,
                                                 const char* delimiterEnd, std::uint32_t& units) const;
    // nextBatch() under --format: the records of the aliases, one after another.
    void fillRecords(AliasBatch& batch, std::size_t textBytes, std::size_t aliases);
    // CountedAliases::raiseAllGiven(), the run marked as having given every different alias.
    [[noreturn]] void raiseAllGiven();

    WordList words_;
    CountedAliases aliases_;
    Given given_;
    // The delimiter's bytes, and zero bytes after them that may be read; its UTF-16 code
    // units, as it is UTF-8 (the script's text).
    std::string delimiter_;
    std::size_t delimiterBytes_;
    std::uint32_t delimiterUnits_;
    // Where the bytes of the list's words end; null when the naming options write words of their
    // own elsewhere, which are then copied without reading past them.
    const char* wordsEnd_ = nullptr;
    std::uint64_t left_;
    // Slot by slot, the word numbers of the alias whose text the script keeps there (the lead
    // word's in the high half); 0 for a slot that holds none yet. Empty for a run without one.
    std::vector<std::uint64_t> table_;
    bool allDifferentGiven_ = false;
    // Under --format (of a run that gives its text), the records the text is made of, and
    // whether the header is out.
    OutputFormat format_;
    std::optional<AliasRecords> records_;
    bool headerGiven_ = false;
    // --ascii.
    bool asciiFold_;
};

}  // namespace keldo
