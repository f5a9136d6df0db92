// The calls the module's script (jsmodule/keldo.js) makes into the program, and the one place that
// turns what ends a call early into what the script throws (call_failures.h): the frame of the
// module. One call runs at a time, start to finish, as the script runs it.
#include <emscripten.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/open_file.h"
#include "base/system_calls.h"
#include "jsmodule/alias_batches.h"
#include "jsmodule/call_failures.h"
#include "run/options.h"
#include "wordlist/item_reader.h"

namespace keldo {

namespace {

// About a megabyte of text, or a megabyte of slots, a batch: few crossings of the seam, little
// memory held at once.
constexpr std::size_t batchTextBytes = 1 << 20;
constexpr std::size_t batchSlots = 1 << 18;

std::optional<AliasRun> current;
AliasBatch batch;
// How the call named its list and its block texts, for the messages: "list" or "words"; `block`
// or `block[i]`.
std::string_view listName = "list";
BlockTexts blockTexts = BlockTexts::array;
// The block texts' files of the call under way, which its run has read once it has started.
std::vector<std::string> blockFiles;
CallFailure failure;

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

void removeBlockFiles() {
    for (const std::string& file : blockFiles) ::unlink(file.c_str());
    blockFiles.clear();
}

// Puts `text` in the file `path` of the module's file system. Its memory is the module's: a write
// that fails has run out of it.
void writeBlockFile(const std::string& path, std::string_view text) {
    const OpenFile file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!file.isOpen() || writeAll(file.fd(), text) != 0) throw std::bad_alloc();
}

// Runs `call`, the step `step` of the call; false, with the failure kept for keldo_failure(),
// when it failed. A failed call ends the run.
template <typename Call>
bool caught(CallStep step, Call call) {
    try {
        call();
        return true;
    } catch (...) {
        const bool allDifferentGiven = current && current->allDifferentGiven();
        failure = callFailureOf(std::current_exception(), step, listName, allDifferentGiven, blockTexts);
        current.reset();
        removeBlockFiles();
        return false;
    }
}

}  // namespace

}  // namespace keldo

using namespace keldo;

extern "C" {

// Starts a call. `input` holds the arguments, then the `blockCount` block texts (UTF-8, each a
// block file's text; one string when not `blockArray`), then the list: the `listBytes` bytes of a
// list file and keldo_list_padding() zero bytes (`wordCount` < 0), or its words one after
// another; `lengths` the length of each argument, then of each block text, then of each word.
// `asText`: the call gives the text keldo -n writes rather than the aliases (AliasRun::Given). The
// script frees both when the call returns. Gives 1, or 0 when the call failed.
EMSCRIPTEN_KEEPALIVE int keldo_start(const char* input, const std::uint32_t* lengths, int argumentCount, int blockCount,
                                     int blockArray, int wordCount, std::uint32_t listBytes, int asText) {
    current.reset();
    removeBlockFiles();
    listName = wordCount < 0 ? "list" : "words";
    blockTexts = blockArray != 0 ? BlockTexts::array : BlockTexts::one;
    // The script's texts are Unicode, so the messages quote their characters as the program
    // does in a UTF-8 locale.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    std::vector<std::string> given;
    for (int i = 0; i < argumentCount; ++i) {
        given.emplace_back(input, lengths[i]);
        input += lengths[i];
    }
    lengths += argumentCount;
    // Each block text is a file of the run, read as --block reads one.
    const bool written = caught(CallStep::options, [&] {
        if (blockCount > 0) ::mkdir(std::string(blockTextFolder).c_str(), 0700);
        for (int i = 0; i < blockCount; ++i) {
            blockFiles.push_back(blockTextFile(static_cast<std::size_t>(i)));
            writeBlockFile(blockFiles.back(), {input, lengths[i]});
            given.push_back("--block=" + blockFiles.back());
            input += lengths[i];
        }
    });
    if (!written) return 0;
    lengths += blockCount;
    const std::vector<std::string_view> arguments(given.begin(), given.end());
    Options options;
    if (!caught(CallStep::options, [&] { options = aliasRunOptions(arguments); })) return 0;
    std::optional<WordList> words;
    const bool loaded = caught(CallStep::list, [&] {
        if (wordCount < 0) {
            words.emplace(listOfBytes({input, listBytes}, options));
            return;
        }
        std::vector<std::string_view> given;
        given.reserve(static_cast<std::size_t>(wordCount));
        for (int i = 0; i < wordCount; ++i) {
            const std::uint32_t length = lengths[i];
            given.emplace_back(input, length);
            input += length;
        }
        words.emplace(listOfWords(given, options));
    });
    if (!loaded) return 0;
    const AliasRun::Given what = asText != 0 ? AliasRun::Given::text : AliasRun::Given::aliases;
    const bool started = caught(CallStep::start, [&] { current.emplace(options, std::move(*words), what); });
    // The run has read its block files as it started.
    removeBlockFiles();
    return started ? 1 : 0;
}

// The zero bytes the script puts after a list's bytes, which the item reader may read.
EMSCRIPTEN_KEEPALIVE std::uint32_t keldo_list_padding() { return ItemReader::paddingSize; }

// What the script needs to know of the call started before it takes its first alias: the aliases
// it is still to give, the slots of its table (see AliasBatch), the different aliases the list
// allows, and the UTF-16 code units of its aliases (AliasRun::AliasUnits, two 32-bit fields).
EMSCRIPTEN_KEEPALIVE double keldo_aliases_left() { return current ? static_cast<double>(current->left()) : 0; }
EMSCRIPTEN_KEEPALIVE std::uint32_t keldo_table_slots() { return current ? static_cast<std::uint32_t>(current->tableSlots()) : 0; }
EMSCRIPTEN_KEEPALIVE double keldo_different_aliases() {
    return current ? static_cast<double>(current->differentAliases()) : 0;
}
EMSCRIPTEN_KEEPALIVE const AliasRun::AliasUnits* keldo_alias_units() {
    static AliasRun::AliasUnits units;
    units = current ? current->aliasUnits() : AliasRun::AliasUnits{};
    return &units;
}

// Where the script reads each batch (BatchView).
EMSCRIPTEN_KEEPALIVE const BatchView* keldo_batch() { return &view; }

// Makes the next batch of the call's aliases, of up to `most` of them; gives how many it holds
// (0 once all are given), or -1 when the call failed.
EMSCRIPTEN_KEEPALIVE int keldo_next_batch(std::uint32_t most) {
    view = BatchView{};
    if (!current) return 0;
    const std::size_t aliases = std::min<std::size_t>(most, batchSlots);
    if (!caught(CallStep::aliases, [aliases] { current->nextBatch(batch, batchTextBytes, aliases); })) return -1;
    if (batch.aliases == 0) current.reset();
    view = {static_cast<std::uint32_t>(batch.aliases), static_cast<std::uint32_t>(batch.newTexts), batch.slots.data(),
            batch.text.data(), static_cast<std::uint32_t>(batch.textBytes), batch.ends.data()};
    return static_cast<int>(batch.aliases);
}

// The failure that ended the last call: its kind (FailureKind), its code (empty for a
// RangeError) and its message, in UTF-8, each ended by a NUL.
EMSCRIPTEN_KEEPALIVE int keldo_failure_kind() { return static_cast<int>(failure.kind); }
EMSCRIPTEN_KEEPALIVE const char* keldo_failure_code() { return failure.code.empty() ? "" : failure.code.data(); }
EMSCRIPTEN_KEEPALIVE const char* keldo_failure_message() { return failure.message.c_str(); }

// Ends the call under way, if any: the script has what it asked for, or gave up.
EMSCRIPTEN_KEEPALIVE void keldo_finish() {
    current.reset();
    batch = AliasBatch{};
    view = BatchView{};
}

}  // extern "C"
