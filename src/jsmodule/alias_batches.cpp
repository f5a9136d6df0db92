#include "jsmodule/alias_batches.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <variant>

#include "console/cp437.h"
#include "generator/list_figures.h"
#include "run/main_sequence.h"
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

// How the words of a list are written as UTF-8: as they are, held in UTF-8 or in ASCII alone;
// or as the characters that code page 437 has for their bytes.
enum class WordBytes : std::uint8_t { ascii, utf8, cp437 };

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

// Copies `bytes` to `out`; gives where they end. Byte by byte: words are short, and a call of
// WebAssembly's memcpy costs more than copying one.
char* copyBytes(char* out, std::string_view bytes) {
    for (const char c : bytes) *out++ = c;
    return out;
}

// Writes `word`, of a list whose words are `form`, at `out` as UTF-8 (room for mostUtf8Bytes
// bytes a byte of it); gives where it ends, and adds the UTF-16 code units it takes to `units`.
// UTF-8 is held as valid UTF-8 (the loader refuses any other); the bytes of code page 437 are its
// characters: ASCII as they are, the codes 80h-FFh as the characters code page 437 has there,
// each one code unit.
char* putWord(char* out, std::string_view word, WordBytes form, std::uint32_t& units) {
    switch (form) {
    case WordBytes::ascii:
        units += static_cast<std::uint32_t>(word.size());
        return copyBytes(out, word);
    case WordBytes::utf8:
        units += utf16Units(word);
        return copyBytes(out, word);
    case WordBytes::cp437:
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
    return out;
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
      delimiterUnits_(utf16Units(aliases_.delimiter())),
      left_(options.count),
      table_(given == Given::aliases ? slotsFor(options.count, allowedPairs(words_.classCounts())) : 0, 0) {}

void AliasRun::nextBatch(AliasBatch& batch, std::size_t textBytes, std::size_t aliases) {
    batch.aliases = 0;
    batch.slots.clear();
    batch.ends.clear();
    // Room for the new texts up to `textBytes`, and for the longest alias and its line end after
    // them.
    const std::size_t room = textBytes + mostUtf8Bytes * maxItemLength + aliases_.delimiter().size() + 1;
    if (batch.text.size() < room) batch.text.resize(room);
    char* const text = batch.text.data();
    char* out = text;
    const auto mask = static_cast<std::uint32_t>(table_.size() - 1);
    const WordBytes form = wordBytesOf(words_);
    std::uint32_t units = 0;
    std::size_t given = 0;
    while (left_ > 0 && static_cast<std::size_t>(out - text) < textBytes && given < aliases) {
        const std::optional<NumberedAliasWords> alias = aliases_.nextNumbered();
        if (!alias) aliases_.raiseAllGiven();
        --left_;
        ++given;
        if (!table_.empty()) {
            const std::uint64_t key = std::uint64_t{static_cast<std::uint32_t>(alias->lead)} << 32 |
                                      static_cast<std::uint32_t>(alias->tail);
            // Fibonacci hashing of the two numbers 32 bits apart: the top bits of the product
            // depend on every bit of both, and the aliases of one lead word, which differ in the
            // tail word alone, fall into slots far apart.
            const auto slot = static_cast<std::uint32_t>((key * 0x9E3779B97F4A7C15u) >> (64 - maxTableBits)) & mask;
            if (table_[slot] == key) {
                batch.slots.push_back(slot);
                continue;
            }
            table_[slot] = key;
            batch.slots.push_back(slot | AliasBatch::newText);
        }
        out = putWord(out, alias->words.lead, form, units);
        out = copyBytes(out, aliases_.delimiter());
        units += delimiterUnits_;
        out = putWord(out, alias->words.tail, form, units);
        if (given_ == Given::text) {
            *out++ = '\n';
            continue;
        }
        batch.ends.push_back(units);
    }
    batch.textBytes = static_cast<std::size_t>(out - text);
    batch.aliases = given;
}

}  // namespace keldo
