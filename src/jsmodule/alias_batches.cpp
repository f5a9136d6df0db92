#include "jsmodule/alias_batches.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <variant>

#include "base/open_file.h"
#include "base/run_error.h"
#include "base/system_calls.h"
#include "console/cp437.h"
#include "generator/alias.h"
#include "main/main_sequence.h"
#include "wordlist/list_encoding.h"
#include "wordlist/list_file.h"

namespace keldo {

namespace {

// The largest table has 2^17 slots, enough to keep most of the 67 380 aliases of the sample list
// apart.
constexpr int maxTableBits = 17;
// A slot's word numbers in one 32-bit word.
static_assert(maxWordCount < 1 << 16);

// The slots of the table for a run of `count` aliases: enough for most of the different aliases
// a list gives, never more than the aliases asked for.
std::size_t tableSlots(std::uint64_t count) {
    constexpr std::size_t most = std::size_t{1} << maxTableBits;
    std::size_t slots = 1;
    while (slots < most && slots < count) slots *= 2;
    return slots;
}

// The list file of one call, removed again whichever way the call ends.
class ListFileWritten {
public:
    ListFileWritten(const std::string& folder, std::string_view bytes) : path_(folder + "/" + defaultListName) {
        OpenFile file(retryOnInterrupt([&] { return ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600); }));
        // The module's files are kept in its memory: that is all a write there can run out of.
        if (!file.isOpen() || writeAll(file.fd(), bytes) != 0) {
            ::unlink(path_.c_str());
            fatalError(error::outOfMemory, std::string(defaultListName) + ": no memory left for the list");
        }
    }
    ~ListFileWritten() { ::unlink(path_.c_str()); }
    ListFileWritten(const ListFileWritten&) = delete;
    ListFileWritten& operator=(const ListFileWritten&) = delete;

private:
    std::string path_;
};

// The most bytes one byte of a word takes as UTF-8: three, for the characters of code page 437
// beyond 7FFh (the lines, the blocks).
constexpr std::size_t utf8BytesPerByte = 3;

// Writes `word`, read in `encoding`, at `out` as UTF-8 (room for utf8BytesPerByte bytes a byte
// of it); gives where it ends, and adds the UTF-16 code units it takes to `units`. The bytes of a
// UTF-8 list are valid UTF-8 already (the encoding was chosen so); the bytes of a code page 437
// list are its characters: ASCII as they are, the codes 80h-FFh as the characters code page 437
// has there, each one code unit.
char* putText(char* out, std::string_view word, TextEncoding encoding, std::uint32_t& units) {
    switch (encoding) {
    case TextEncoding::utf8:
        for (const char c : word) {
            const auto byte = static_cast<unsigned char>(c);
            *out++ = c;
            // One unit a character, two for a character beyond FFFFh, which takes four bytes.
            units += ((byte & 0xC0) != 0x80 ? 1 : 0) + (byte >= 0xF0 ? 1 : 0);
        }
        break;
    case TextEncoding::cp437:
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
        break;
    }
    return out;
}

}  // namespace

Options aliasRunOptions(std::span<const std::string_view> arguments) {
    std::variant<Options, UsageError> parsed = parseOptions(arguments);
    if (UsageError* refused = std::get_if<UsageError>(&parsed)) throw std::move(*refused);
    return std::get<Options>(std::move(parsed));
}

WordList loadListBytes(std::string_view bytes, const Options& options, const std::string& folder) {
    const ListFileWritten written(folder, bytes);
    ListSource source = listSource(options);
    source.directory = folder;
    OpenFile listFile;
    return loadWordList(listFile, source);
}

AliasRun startAliasRun(const Options& options, WordList words) {
    AliasRun run{.words = std::move(words), .encoding = {}, .random = {}, .left = options.count, .table = {}};
    run.encoding = chooseEncoding(run.words, options.encoding, listShownAs(options));
    requirePairableWords(run.words, listShownAs(options));
    seedFromClock(run.random, options.at.value_or(readTimeOfDay()));
    run.table.assign(tableSlots(options.count), 0);
    return run;
}

void nextBatch(AliasRun& run, AliasBatch& batch, std::size_t textBytes, std::size_t slots) {
    batch.slots.clear();
    batch.ends.clear();
    // Room for the new texts up to `textBytes`, and for the longest alias after them.
    batch.text.resize(textBytes + utf8BytesPerByte * maxItemLength + 1);
    char* const text = batch.text.data();
    char* out = text;
    const auto mask = static_cast<std::uint32_t>(run.table.size() - 1);
    std::uint32_t units = 0;
    while (run.left > 0 && static_cast<std::size_t>(out - text) < textBytes && batch.slots.size() < slots) {
        const AliasPair pair = composeAliasPair(run.words, run.random);
        const auto lead = static_cast<std::uint32_t>(pair.lead);
        const auto tail = static_cast<std::uint32_t>(pair.tail);
        const std::uint32_t key = lead << 16 | tail;
        // Fibonacci hashing of the two numbers 32 bits apart: the top bits of the product depend
        // on every bit of both, and the aliases of one lead word, which differ in the tail word
        // alone, fall into slots far apart.
        const auto slot = static_cast<std::uint32_t>(((std::uint64_t{lead} << 32 | tail) * 0x9E3779B97F4A7C15u) >> (64 - maxTableBits)) & mask;
        if (run.table[slot] == key) {
            batch.slots.push_back(slot);
            --run.left;
            continue;
        }
        const AliasWords alias = aliasWords(run.words, pair);
        // The texts the pages could not show are not given either: this raises their error.
        if (alias.lead.size() + alias.tail.size() > maxItemLength) Alias{std::string(alias.lead), std::string(alias.tail)}.text();
        --run.left;
        run.table[slot] = key;
        batch.slots.push_back(slot | AliasBatch::newText);
        out = putText(out, alias.lead, run.encoding, units);
        *out++ = ' ';
        ++units;
        out = putText(out, alias.tail, run.encoding, units);
        batch.ends.push_back(units);
    }
    batch.text.resize(static_cast<std::size_t>(out - text));
}

}  // namespace keldo
