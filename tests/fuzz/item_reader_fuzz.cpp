// The item reader against the plain byte-at-a-time reader of the tests, for any content: one
// item at a time, in batches, skipping to the end, through buffers of many sizes, and the
// loader's two passes over a file that changes between them.
//
// Input: one byte that picks the buffer and batch sizes, one that picks how the file changes
// before the second pass and whether an LF alone ends an item (--lf), then the file's content.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/open_file.h"
#include "base/run_error.h"
#include "wordlist/item_reader.h"
#include "wordlist/outcome.h"
#include "wordlist/reference_reader.h"
#include "wordlist/word_list.h"
#include "wordlist/word_list_builder.h"

namespace keldo::test {
namespace {

constexpr std::size_t bufferSizes[] = {1, 2, 3, 5, 16, 17, 64, 4096, ItemReader::defaultBufferSize};
constexpr std::size_t batchSizes[] = {1, 2, 3, 256};

void require(bool holds, const char* what, const Outcome& got, const Outcome& expected) {
    if (holds) return;
    std::ostringstream message;
    message << what << "\ngot: " << got << "\nexpected: " << expected << "\n";
    std::fputs(message.str().c_str(), stderr);
    std::abort();
}

// The file holds `content` alone, and is read again from its start.
void rewrite(const OpenFile& file, std::string_view content) {
    if (::ftruncate(file.fd(), 0) != 0) std::abort();
    if (!content.empty() && ::pwrite(file.fd(), content.data(), content.size(), 0) != static_cast<ssize_t>(content.size())) {
        std::abort();
    }
    if (::lseek(file.fd(), 0, SEEK_SET) != 0) std::abort();
}

// The descriptor of `file`, read again from its start.
int fromStart(const OpenFile& file) {
    if (::lseek(file.fd(), 0, SEEK_SET) != 0) std::abort();
    return file.fd();
}

// A file in memory holding `content`, read through its descriptor as a file on disk would be.
OpenFile memoryFile(std::string_view content) {
    OpenFile file(::memfd_create("KELDO.DAT", MFD_CLOEXEC));
    if (!file.isOpen()) std::abort();
    rewrite(file, content);
    return file;
}

Outcome oneAtATime(const OpenFile& file, std::size_t bufferSize, ItemRules rules) {
    try {
        ItemReader reader(fromStart(file), bufferSize, rules);
        Outcome outcome;
        while (!reader.atFileEnd()) outcome.words.emplace_back(reader.readItem());
        return outcome;
    } catch (const RunError& error) {
        return failure(error.number);
    }
}

Outcome inBatches(const OpenFile& file, std::size_t bufferSize, std::size_t batchSize, std::uint64_t& stretchBytes,
                  ItemRules rules) {
    try {
        ItemReader reader(fromStart(file), bufferSize, rules);
        Outcome outcome;
        std::vector<std::string_view> batch(batchSize);
        while (const std::size_t got = reader.readItems(batch)) {
            if (got > batchSize) std::abort();
            const char* const stretch = batch[0].data();
            const char* end = stretch;
            for (std::size_t i = 0; i < got; ++i) {
                // The words of a batch lie in file order in one stretch.
                if (batch[i].data() < end) std::abort();
                end = batch[i].data() + batch[i].size();
                outcome.words.emplace_back(batch[i]);
            }
            stretchBytes += static_cast<std::uint64_t>(end - stretch);
        }
        if (!reader.atFileEnd()) std::abort();
        return outcome;
    } catch (const RunError& error) {
        return failure(error.number);
    }
}

// The items of `content` read from memory in batches, as a list that came through a pipe is.
Outcome fromMemory(std::string_view content, std::size_t batchSize, ItemRules rules) {
    std::string bytes(content);
    bytes.append(ItemReader::paddingSize, '\0');
    try {
        ItemReader reader(std::string_view(bytes.data(), content.size()), rules);
        Outcome outcome;
        std::vector<std::string_view> batch(batchSize);
        while (const std::size_t got = reader.readItems(batch)) {
            for (std::size_t i = 0; i < got; ++i) outcome.words.emplace_back(batch[i]);
        }
        return outcome;
    } catch (const RunError& error) {
        return failure(error.number);
    }
}

// The two passes of the loader: a count of `first`, then the words of `second`, which the file
// holds by the time the second pass starts.
Outcome twoPasses(const OpenFile& file, std::size_t bufferSize, std::string_view second, ItemRules rules) {
    ItemReader::Skipped counted;
    try {
        ItemReader reader(fromStart(file), bufferSize, rules);
        counted = reader.skipToEnd();
        rewrite(file, second);
        reader.startOver(fromStart(file));
        WordListBuilder builder(counted.items, counted.bytes);
        builder.fill(reader);
        const WordList list = std::move(builder).finish();
        Outcome outcome;
        for (int i = 1; i <= list.count(); ++i) outcome.words.emplace_back(list.word(i));
        return outcome;
    } catch (const RunError& error) {
        return failure(error.number);
    }
}

void checkOne(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return;
    const std::size_t bufferSize = bufferSizes[data[0] % std::size(bufferSizes)];
    const std::size_t batchSize = batchSizes[(data[0] / std::size(bufferSizes)) % std::size(batchSizes)];
    const int change = data[1] % 4;
    const ItemRules rules{.lfEndsItems = (data[1] / 4) % 2 == 1};
    const std::string content(reinterpret_cast<const char*>(data + 2), size - 2);

    const Outcome expected = ReferenceReader(content, rules.lfEndsItems).readAll();
    const OpenFile file = memoryFile(content);
    const Outcome single = oneAtATime(file, bufferSize, rules);
    require(single == expected, "one item at a time", single, expected);
    std::uint64_t stretchBytes = 0;
    const Outcome batches = inBatches(file, bufferSize, batchSize, stretchBytes, rules);
    require(batches == expected, "in batches", batches, expected);
    const Outcome held = fromMemory(content, batchSize, rules);
    require(held == expected, "from memory", held, expected);

    ItemReader::Skipped skipped;
    Outcome skipOutcome;
    try {
        ItemReader reader(fromStart(file), bufferSize, rules);
        skipped = reader.skipToEnd();
        skipOutcome.words.resize(static_cast<std::size_t>(skipped.items));
    } catch (const RunError& error) {
        skipOutcome = failure(error.number);
    }
    if (expected.error) {
        require(skipOutcome == expected, "skipping to the end fails as reading does", skipOutcome, expected);
    } else {
        require(!skipOutcome.error && skipOutcome.words.size() == expected.words.size(), "skipping counts every item",
                skipOutcome, expected);
        // Room enough for the stretches of any batches.
        if (skipped.bytes < stretchBytes) std::abort();
    }

    // The file between the passes: the same, grown, cut, or another content.
    std::string second = content;
    if (change == 1) second += content;
    if (change == 2) second.resize(content.size() / 2);
    if (change == 3) second.assign(content.rbegin(), content.rend());
    Outcome wanted;
    if (expected.error) {
        wanted = expected;
    } else if (skipped.items > maxWordCount) {
        wanted = failure(error::subscriptOutOfRange);
    } else {
        wanted = ReferenceReader(second, rules.lfEndsItems).readAll(static_cast<std::size_t>(skipped.items));
    }
    const Outcome passes = twoPasses(file, bufferSize, second, rules);
    require(passes == wanted, "two passes over a file that changed", passes, wanted);
}

}  // namespace
}  // namespace keldo::test

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    keldo::test::checkOne(data, size);
    return 0;
}
