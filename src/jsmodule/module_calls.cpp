// The calls the module's script (jsmodule/keldo.js) makes into the program, and the one place that
// turns what ends a call early into the line the script throws: the frame of the module. One call
// runs at a time, start to finish, as the script runs it.
#include <emscripten.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/run_error.h"
#include "jsmodule/alias_batches.h"
#include "run/batch_ends.h"
#include "run/main_sequence.h"
#include "run/options.h"
#include "run/run_report.h"
#include "wordlist/item_reader.h"

namespace keldo {

namespace {

// About a megabyte of text, or a megabyte of slots, a batch: few crossings of the seam, little
// memory held at once.
constexpr std::size_t batchTextBytes = 1 << 20;
constexpr std::size_t batchSlots = 1 << 18;

std::optional<AliasRun> current;
AliasBatch batch;
std::string failure;

// The batch just made as the script reads it, 32-bit fields in this order: how many aliases it
// holds, how many new texts; where its slots, its text and the ends of the new texts are, and the
// bytes of the text. See AliasBatch.
struct BatchView {
    std::uint32_t aliases = 0;
    std::uint32_t newTexts = 0;
    const std::uint32_t* slots = nullptr;
    const char* text = nullptr;
    std::uint32_t textBytes = 0;
    const std::uint32_t* ends = nullptr;
};
BatchView view;

// Runs `call` through the ends of a run without a screen (run/batch_ends.h); false, with the
// failure's line kept for keldo_failure(), when it failed: what `keldo -n` writes on standard
// error for it, without the "keldo: " before it and the line end after it. A failed call ends the
// run.
template <typename Call>
bool caught(Call call) {
    BatchEnd end = runBatch(call);
    if (end.exitCode == 0) return true;
    failure = std::move(end.message);
    current.reset();
    return false;
}

}  // namespace

}  // namespace keldo

using namespace keldo;

extern "C" {

// Starts a call. `input` holds the arguments, then the list: the `listBytes` bytes of a list file
// and keldo_list_padding() zero bytes (`wordCount` < 0), or its words one after another;
// `lengths` the length of each argument, then of each word. `asText`: the call gives the text
// keldo -n writes rather than the aliases (AliasRun::Given). The script frees both when the call
// returns. Gives 1, or 0 when the call failed.
EMSCRIPTEN_KEEPALIVE int keldo_start(const char* input, const std::uint32_t* lengths, int argumentCount, int wordCount,
                                     std::uint32_t listBytes, int asText) {
    return caught([&] {
        // The script's texts are Unicode, so the messages quote their characters as the program
        // does in a UTF-8 locale.
        std::setlocale(LC_CTYPE, "C.UTF-8");
        std::vector<std::string_view> arguments;
        for (int i = 0; i < argumentCount; ++i) {
            arguments.emplace_back(input, lengths[i]);
            input += lengths[i];
        }
        const Options options = aliasRunOptions(arguments);
        const AliasRun::Given given = asText != 0 ? AliasRun::Given::text : AliasRun::Given::aliases;
        if (wordCount < 0) {
            current.emplace(options, listOfBytes({input, listBytes}, options), given);
            return;
        }
        std::vector<std::string_view> words;
        words.reserve(static_cast<std::size_t>(wordCount));
        for (int i = 0; i < wordCount; ++i) {
            const std::uint32_t length = lengths[argumentCount + i];
            words.emplace_back(input, length);
            input += length;
        }
        current.emplace(options, listOfWords(words, options), given);
    }) ? 1 : 0;
}

// The zero bytes the script puts after a list's bytes, which the item reader may read.
EMSCRIPTEN_KEEPALIVE std::uint32_t keldo_list_padding() { return ItemReader::paddingSize; }

// The slots of the call's table (see AliasBatch), and the aliases it is still to give.
EMSCRIPTEN_KEEPALIVE std::uint32_t keldo_table_slots() { return current ? static_cast<std::uint32_t>(current->tableSlots()) : 0; }
EMSCRIPTEN_KEEPALIVE double keldo_aliases_left() { return current ? static_cast<double>(current->left()) : 0; }

// Where the script reads each batch (BatchView).
EMSCRIPTEN_KEEPALIVE const BatchView* keldo_batch() { return &view; }

// Makes the next batch of the call's aliases, of up to `most` of them; gives how many it holds
// (0 once all are given), or -1 when the call failed.
EMSCRIPTEN_KEEPALIVE int keldo_next_batch(std::uint32_t most) {
    view = BatchView{};
    if (!current) return 0;
    const std::size_t aliases = std::min<std::size_t>(most, batchSlots);
    if (!caught([aliases] { current->nextBatch(batch, batchTextBytes, aliases); })) return -1;
    if (batch.aliases == 0) current.reset();
    view = {static_cast<std::uint32_t>(batch.aliases), static_cast<std::uint32_t>(batch.newTexts), batch.slots.data(),
            batch.text.data(), static_cast<std::uint32_t>(batch.textBytes), batch.ends.data()};
    return static_cast<int>(batch.aliases);
}

// The line of the failure that ended the last call, in UTF-8, ended by a NUL.
EMSCRIPTEN_KEEPALIVE const char* keldo_failure() { return failure.c_str(); }

// Ends the call under way, if any: the script has what it asked for, or gave up.
EMSCRIPTEN_KEEPALIVE void keldo_finish() {
    current.reset();
    batch = AliasBatch{};
    view = BatchView{};
}

}  // extern "C"
