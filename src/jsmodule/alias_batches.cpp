#include "jsmodule/alias_batches.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <variant>

#include "console/cp437.h"
#include "generator/list_figures.h"
#include "run/main_sequence.h"
#include "run/name_options.h"
#include "wordlist/list_file.h"

namespace keldo {

namespace {

// The largest table has 2^17 slots, enough to keep most of the 67 380 aliases of the sample list
// apart.
constexpr int maxTableBits = 17;
constexpr std::uint64_t maxTableSlots = std::uint64_t{1} << maxTableBits;

// The slots of the table for a run of `count` aliases of a list that allows `pairs` pairs. The
// table pays where aliases repeat, on a list whose pairs the largest table holds a good share of
// (a quarter): then it has room for most of the different aliases, and never more than are asked
// for. On a larger list nearly every alias is new, and a table would only cost its look-ups: none.
std::size_t slotsFor(std::uint64_t count, std::uint64_t pairs) {
    if (pairs > 4 * maxTableSlots) return 0;
    std::uint64_t slots = 1;
    while (slots < maxTableSlots && slots < count && slots < 2 * pairs) slots *= 2;
    return static_cast<std::size_t>(slots);
}

// The most bytes one byte of a word takes as UTF-8: three, for the characters of code page 437
// beyond 7FFh (the lines, the blocks).
constexpr std::size_t mostUtf8Bytes = 3;

WordBytes wordBytesOf(const WordList& words) {
    if (words.ascii()) return WordBytes::ascii;
    return words.textEncoding() == TextEncoding::utf8 ? WordBytes::utf8 : WordBytes::cp437;
}

// The UTF-16 code units (the units of a JavaScript string) of valid UTF-8: one a character, two
// for a character beyond FFFFh, which takes four bytes.
std::uint32_t utf16Units(std::string_view utf8) {
    std::uint32_t units = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        units += ((byte & 0xC0) != 0x80 ? 1 : 0) + (byte >= 0xF0 ? 1 : 0);
    }
    return units;
}

// What copyBytes may write after the bytes it copies.
constexpr std::size_t copySlack = 16;

// Copies the `size` bytes at `from` to `out`; gives where they end. Eight bytes at a time, as
// WebAssembly loads and stores them, where the source may be read up to copySlack bytes past
// its end (`readable` is where it may no longer be read): words are short, and a call of
// memcpy, or a byte at a time, costs more than a chunk or two. `out` has room for copySlack bytes
// after them.
char* copyBytes(char* out, const char* from, std::size_t size, const char* readable) {
    if (size <= copySlack && from + copySlack <= readable) {
        std::memcpy(out, from, 8);
        std::memcpy(out + 8, from + 8, 8);
        return out + size;
    }
    if (from + size + 7 < readable) {
        for (std::size_t i = 0; i < size; i += 8) std::memcpy(out + i, from + i, 8);
        return out + size;
    }
    for (std::size_t i = 0; i < size; ++i) out[i] = from[i];
    return out + size;
}

// Writes `word`, of a list whose words are `form`, at `out` as UTF-8 (room for mostUtf8Bytes
// bytes a byte of it, and copySlack more); gives where it ends, and adds the UTF-16 code units it
// takes to `units`. UTF-8 is held as valid UTF-8 (the loader refuses any other); the bytes of
// code page 437 are its characters: ASCII as they are, the codes 80h-FFh as the characters code
// page 437 has there, each one code unit.
template <WordBytes form>
char* putWord(char* out, std::string_view word, const char* readable, std::uint32_t& units) {
    if constexpr (form == WordBytes::ascii) {
        units += static_cast<std::uint32_t>(word.size());
        return copyBytes(out, word.data(), word.size(), readable);
    } else if constexpr (form == WordBytes::utf8) {
        units += utf16Units(word);
        return copyBytes(out, word.data(), word.size(), readable);
    } else {
        for (const char c : word) {
            const auto code = static_cast<std::uint8_t>(c);
            if (code < 0x80) {
                *out++ = c;
                continue;
            }
            const char32_t character = cp437Glyph(code);
            if (character < 0x800) {
                *out++ = static_cast<char>(0xC0 | (character >> 6));
            } else {
                *out++ = static_cast<char>(0xE0 | (character >> 12));
                *out++ = static_cast<char>(0x80 | ((character >> 6) & 0x3F));
            }
            *out++ = static_cast<char>(0x80 | (character & 0x3F));
        }
        units += static_cast<std::uint32_t>(word.size());
        return out;
    }
}

}  // namespace

Options aliasRunOptions(std::span<const std::string_view> arguments) {
    std::variant<Options, UsageError> parsed = parseOptions(arguments, false);
    if (UsageError* refused = std::get_if<UsageError>(&parsed)) throw std::move(*refused);
    Options options = std::get<Options>(std::move(parsed));
    options.listFile = defaultListName;
    return options;
}

WordList listOfBytes(std::string_view bytes, const Options& options) { return loadListBytes(bytes, listSource(options)); }

WordList listOfWords(std::span<const std::string_view> words, const Options& options) {
    return wordListOf(words, listSource(options));
}

AliasRun::AliasRun(const Options& options, WordList words, Given given)
    : words_(std::move(words)),
      aliases_(words_, options, listShownAs(options)),
      given_(given),
      delimiter_(aliases_.delimiter() + std::string(copySlack, '\0')),
      delimiterBytes_(aliases_.delimiter().size()),
      delimiterUnits_(utf16Units(aliases_.delimiter())),
      left_(options.count),
      table_(given == Given::aliases ? slotsFor(options.count, allowedPairs(words_.classCounts())) : 0, 0),
      format_(options.format),
      asciiFold_(options.ascii) {
    if (given == Given::text && options.format != OutputFormat::text) {
        records_.emplace(options.format, words_.textEncoding(), aliases_.delimiter());
    }
    // The words lie one after another; the last one ends the bytes that may be read. The naming
    // options' words may lie anywhere.
    if (asksForNaming(options)) return;
    const std::string_view last = words_.word(words_.count());
    wordsEnd_ = last.data() + last.size();
}

std::uint64_t AliasRun::differentAliases() const { return allowedPairs(words_.classCounts()); }

AliasRun::AliasUnits AliasRun::aliasUnits() const {
    // The words that can stand first and those that can stand last, each without its marker:
    // the shortest of each, and the units of all of them.
    std::uint32_t shortestLead = maxItemLength;
    std::uint32_t shortestTail = maxItemLength;
    std::uint64_t leadUnits = 0;
    std::uint64_t leads = 0;
    std::uint64_t tailUnits = 0;
    std::uint64_t tails = 0;
    const bool utf8 = wordBytesOf(words_) == WordBytes::utf8;
    for (std::int32_t i = 1; i <= words_.count(); ++i) {
        std::string_view word = words_.word(i);
        const WordClass wordClass = words_.wordClass(i);
        if (wordClass == WordClass::excluded) continue;
        if (wordClass != WordClass::plain) word.remove_suffix(1);
        // A byte of code page 437 is one code unit.
        const std::uint32_t units = utf8 ? utf16Units(word) : static_cast<std::uint32_t>(word.size());
        if (wordClass != WordClass::tail) {
            shortestLead = std::min(shortestLead, units);
            leadUnits += units;
            ++leads;
        }
        if (wordClass != WordClass::lead) {
            shortestTail = std::min(shortestTail, units);
            tailUnits += units;
            ++tails;
        }
    }
    if (leads == 0 || tails == 0) return {delimiterUnits_, delimiterUnits_};
    AliasUnits units{shortestLead + shortestTail + delimiterUnits_,
                     static_cast<std::uint32_t>(leadUnits / leads + tailUnits / tails) + delimiterUnits_};
    // Folded to ASCII, a letter and its marks may become one letter: no fewest is known.
    if (asciiFold_) units.shortest = delimiterUnits_;
    if (!records_) return units;
    // A record holds the alias, its two words again and what stands around them, unquoted and
    // unescaped at the fewest: a,l,t CR; {"alias":"a","lead":"l","tail":"t"}.
    const std::uint32_t around = format_ == OutputFormat::csv ? 3 : 32;
    return {2 * units.shortest - delimiterUnits_ + around, 2 * units.mean - delimiterUnits_ + around};
}

void AliasRun::nextBatch(AliasBatch& batch, std::size_t textBytes, std::size_t aliases) {
    if (records_) return fillRecords(batch, textBytes, aliases);
    switch (wordBytesOf(words_)) {
    case WordBytes::ascii: return table_.empty() ? fill<WordBytes::ascii, false>(batch, textBytes, aliases) : fill<WordBytes::ascii, true>(batch, textBytes, aliases);
    case WordBytes::utf8: return table_.empty() ? fill<WordBytes::utf8, false>(batch, textBytes, aliases) : fill<WordBytes::utf8, true>(batch, textBytes, aliases);
    case WordBytes::cp437: return table_.empty() ? fill<WordBytes::cp437, false>(batch, textBytes, aliases) : fill<WordBytes::cp437, true>(batch, textBytes, aliases);
    }
}

void AliasRun::fillRecords(AliasBatch& batch, std::size_t textBytes, std::size_t aliases) {
    std::string& text = batch.text;
    text.clear();
    if (!headerGiven_) {
        text += records_->header();
        headerGiven_ = true;
    }
    // The header does not count: a batch holds an alias whenever one is left.
    const std::size_t start = text.size();
    std::size_t given = 0;
    while (left_ > 0 && text.size() - start < textBytes && given < aliases) {
        const std::optional<AliasWords> alias = aliases_.next();
        if (!alias) raiseAllGiven();
        --left_;
        ++given;
        records_->append(text, *alias);
    }
    batch.aliases = given;
    batch.newTexts = given;
    batch.textBytes = text.size();
}

void AliasRun::raiseAllGiven() {
    allDifferentGiven_ = true;
    aliases_.raiseAllGiven();
}

template <WordBytes form>
char* AliasRun::putAlias(char* out, const AliasWords& alias, const char* delimiter, const char* delimiterEnd,
                         std::uint32_t& units) const {
    out = putWord<form>(out, alias.lead, wordsEnd_, units);
    out = copyBytes(out, delimiter, delimiterBytes_, delimiterEnd);
    units += delimiterUnits_;
    return putWord<form>(out, alias.tail, wordsEnd_, units);
}

template <WordBytes form, bool withTable>
void AliasRun::fill(AliasBatch& batch, std::size_t textBytes, std::size_t aliases) {
    // Room for the new texts up to `textBytes`, for the longest alias and its line end after
    // them, and for what copyBytes writes after the last.
    const std::size_t room = textBytes + mostUtf8Bytes * maxItemLength + delimiterBytes_ + 1 + copySlack;
    if (batch.text.size() < room) batch.text.resize(room);
    const bool withEnds = given_ == Given::aliases;
    if (withTable && batch.slots.size() < aliases) batch.slots.resize(aliases);
    if (withEnds && batch.ends.size() < aliases) batch.ends.resize(aliases);
    char* const text = batch.text.data();
    std::uint32_t* const slots = batch.slots.data();
    std::uint32_t* const ends = batch.ends.data();
    const char* const delimiter = delimiter_.data();
    const char* const delimiterEnd = delimiter + delimiter_.size();
    char* out = text;
    std::uint32_t units = 0;
    std::size_t newTexts = 0;
    std::size_t given = 0;
    if constexpr (withTable) {
        const auto mask = static_cast<std::uint32_t>(table_.size() - 1);
        while (left_ > 0 && static_cast<std::size_t>(out - text) < textBytes && given < aliases) {
            const std::optional<NumberedAliasWords> alias = aliases_.nextNumbered();
            if (!alias) raiseAllGiven();
            --left_;
            const std::uint64_t key = std::uint64_t{static_cast<std::uint32_t>(alias->lead)} << 32 |
                                      static_cast<std::uint32_t>(alias->tail);
            // Fibonacci hashing of the two numbers 32 bits apart: the top bits of the product
            // depend on every bit of both, and the aliases of one lead word, which differ in the
            // tail word alone, fall into slots far apart.
            const auto slot = static_cast<std::uint32_t>((key * 0x9E3779B97F4A7C15u) >> (64 - maxTableBits)) & mask;
            if (table_[slot] == key) {
                slots[given++] = slot;
                continue;
            }
            table_[slot] = key;
            slots[given++] = slot | AliasBatch::newText;
            out = putAlias<form>(out, alias->words, delimiter, delimiterEnd, units);
            if (withEnds) {
                ends[newTexts] = units;
            } else {
                *out++ = '\n';
            }
            ++newTexts;
        }
    } else {
        // Nearly every alias is new: they are drawn a block at a time, then written, so that the
        // draws run on one after another without waiting on the copies of the words they found.
        // The block ends where its texts would reach `textBytes`, the most bytes of UTF-8 a
        // byte of a word takes counted for each.
        constexpr std::size_t bytesPerByte = form == WordBytes::cp437 ? mostUtf8Bytes : 1;
        std::size_t drawnBytes = 0;
        std::array<AliasWords, 64> block;
        while (left_ > 0 && drawnBytes < textBytes && given < aliases) {
            const auto most = static_cast<std::size_t>(std::min<std::uint64_t>({block.size(), left_, aliases - given}));
            std::size_t drawn = 0;
            while (drawn < most && drawnBytes < textBytes) {
                const std::optional<NumberedAliasWords> alias = aliases_.nextNumbered();
                if (!alias) raiseAllGiven();
                drawnBytes += bytesPerByte * (alias->words.lead.size() + alias->words.tail.size()) + delimiterBytes_ + 1;
                block[drawn++] = alias->words;
            }
            left_ -= drawn;
            given += drawn;
            for (std::size_t i = 0; i < drawn; ++i) {
                out = putAlias<form>(out, block[i], delimiter, delimiterEnd, units);
                if (withEnds) {
                    ends[newTexts] = units;
                } else {
                    *out++ = '\n';
                }
                ++newTexts;
            }
        }
    }
    batch.aliases = given;
    batch.newTexts = newTexts;
    batch.textBytes = static_cast<std::size_t>(out - text);
}

}  // namespace keldo
