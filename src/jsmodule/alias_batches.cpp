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
#include "console/utf8_text.h"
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

// The UTF-16 code units of valid UTF-8 `text`: one for each character, two for those beyond
// FFFFh, which take four bytes.
std::uint32_t utf16Units(std::string_view text) {
    std::uint32_t units = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        units += (byte & 0xC0) != 0x80 ? 1 : 0;
        units += byte >= 0xF0 ? 1 : 0;
    }
    return units;
}

// Appends `word`, read in `encoding`, as UTF-8, and gives the UTF-16 code units it takes. The
// bytes of a UTF-8 list are valid UTF-8 already (the encoding was chosen so); the bytes of a code
// page 437 list are its characters: ASCII as they are, the codes 80h-FFh as the characters
// code page 437 has there.
std::uint32_t appendText(std::string& text, std::string_view word, TextEncoding encoding) {
    std::uint32_t units = 0;
    switch (encoding) {
    case TextEncoding::utf8:
        text += word;
        units = utf16Units(word);
        break;
    case TextEncoding::cp437: {
        std::size_t ascii = 0;
        for (std::size_t i = 0; i < word.size(); ++i) {
            const auto code = static_cast<std::uint8_t>(word[i]);
            if (code < 0x80) continue;
            text.append(word, ascii, i - ascii);
            appendUtf8(text, cp437Glyph(code));
            ascii = i + 1;
        }
        text.append(word, ascii);
        // Every character of code page 437 lies below FFFFh: one code unit each.
        units = static_cast<std::uint32_t>(word.size());
        break;
    }
    }
    return units;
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
    AliasRun run{.options = options, .words = std::move(words), .encoding = {}, .random = {}, .left = options.count,
                 .table = {}};
    run.encoding = chooseEncoding(run.words, options.encoding, listShownAs(options));
    requirePairableWords(run.words, listShownAs(options));
    seedFromClock(run.random, options.at.value_or(readTimeOfDay()));
    run.table.assign(tableSlots(options.count), 0);
    return run;
}

std::size_t tableSlots(std::uint64_t count) {
    constexpr std::size_t most = std::size_t{1} << maxTableBits;
    std::size_t slots = 1;
    while (slots < most && slots < count) slots *= 2;
    return slots;
}

void nextBatch(AliasRun& run, AliasBatch& batch, std::size_t textBytes, std::size_t slots) {
    batch.slots.clear();
    batch.text.clear();
    batch.ends.clear();
    const auto mask = static_cast<std::uint32_t>(run.table.size() - 1);
    std::uint32_t units = 0;
    while (run.left > 0 && batch.text.size() < textBytes && batch.slots.size() < slots) {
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
        units += appendText(batch.text, alias.lead, run.encoding);
        batch.text += ' ';
        ++units;
        units += appendText(batch.text, alias.tail, run.encoding);
        batch.ends.push_back(units);
    }
}

}  // namespace keldo
