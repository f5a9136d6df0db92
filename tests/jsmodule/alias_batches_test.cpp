#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/run_error.h"
#include "generator/alias.h"
#include "jsmodule/alias_batches.h"
#include "support/scratch_dir.h"
#include "support/worked_list.h"

namespace keldo {
namespace {

// UTF-8 text as a JavaScript string holds it: UTF-16 code units.
std::u16string utf16(std::string_view text) {
    std::u16string units;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t character = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) character = character << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        if (character >= 0x10000) {
            units += static_cast<char16_t>(0xD800 + ((character - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((character - 0x10000) & 0x3FF));
        } else {
            units += static_cast<char16_t>(character);
        }
        i += length;
    }
    return units;
}

// The aliases of a run read from its batches as the module's script reads them: a new text kept
// in its slot, a slot without one standing for the text kept there.
std::vector<std::u16string> readBatches(AliasRun& run, std::size_t textBytes, std::size_t slots) {
    std::vector<std::u16string> table(run.table.size());
    std::vector<std::u16string> aliases;
    AliasBatch batch;
    for (;;) {
        nextBatch(run, batch, textBytes, slots);
        if (batch.slots.empty()) return aliases;
        const std::u16string text = utf16(batch.text);
        std::size_t start = 0;
        std::size_t next = 0;
        for (const std::uint32_t slot : batch.slots) {
            if (slot < AliasBatch::newText) {
                EXPECT_FALSE(table.at(slot).empty()) << "slot " << slot << " holds no text yet";
                aliases.push_back(table.at(slot));
                continue;
            }
            const std::size_t end = batch.ends.at(next++);
            table.at(slot - AliasBatch::newText) = text.substr(start, end - start);
            aliases.push_back(table[slot - AliasBatch::newText]);
            start = end;
        }
        EXPECT_EQ(next, batch.ends.size());
        EXPECT_EQ(start, text.size());
    }
}

Options optionsFor(std::uint64_t count, std::string_view at) {
    const std::string countArgument = "--count=" + std::to_string(count);
    const std::string atArgument = "--at=" + std::string(at);
    const std::vector<std::string_view> arguments{countArgument, atArgument};
    return aliasRunOptions(arguments);
}

std::vector<std::string_view> views(const std::vector<std::string>& words) { return {words.begin(), words.end()}; }

std::vector<std::string> manyWords() {
    std::vector<std::string> words;
    for (int i = 0; i < maxWordCount; ++i) words.push_back("w" + std::to_string(i) + (i % 7 == 0 ? "*" : i % 11 == 0 ? "." : ""));
    return words;
}

TEST(AliasBatches, ReadAsTheScriptReadsThemTheyGiveTheAliasesInOrder) {
    const std::vector<std::string> utf8Words{"Zoë", "Björn*", "Ångström.", "日本", "🦊", "e\u0301clair", "Ωmega."};
    const struct {
        const char* name;
        std::vector<std::string> words;
    } lists[] = {{"ten words", tenWords}, {"UTF-8 words", utf8Words}, {"16 383 words", manyWords()}};
    // Batches of one alias each, of a few, and as large as the module makes them.
    const struct {
        std::size_t textBytes;
        std::size_t slots;
    } limits[] = {{1, 1}, {40, 3}, {1 << 20, 1 << 18}};
    for (const auto& list : lists) {
        for (const std::uint64_t count : {0, 1, 17, 20000}) {
            const Options options = optionsFor(count, "12:34:56");
            RandomSource random;
            seedFromClock(random, *options.at);
            const WordList expectedWords = wordListOf(views(list.words), "KELDO.DAT");
            std::vector<std::u16string> expected;
            for (std::uint64_t i = 0; i < count; ++i) expected.push_back(utf16(composeAlias(expectedWords, random).text()));
            for (const auto& limit : limits) {
                SCOPED_TRACE(testing::Message() << list.name << ", count " << count << ", batches of " << limit.textBytes
                                                << " bytes or " << limit.slots << " aliases");
                AliasRun run = startAliasRun(options, wordListOf(views(list.words), "KELDO.DAT"));
                EXPECT_EQ(readBatches(run, limit.textBytes, limit.slots), expected);
                AliasBatch after;
                nextBatch(run, after, 1, 1);
                EXPECT_TRUE(after.slots.empty()) << "a batch after the last alias";
            }
        }
    }
}

TEST(AliasBatches, AListOfBytesLeavesNoFileBehind) {
    const test::ScratchDir scratch;
    const Options options = optionsFor(16, "12:34:56");
    const WordList words = loadListBytes(tenWordList, options, scratch.path().string());
    EXPECT_EQ(words.count(), 10);
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));

    std::optional<ErrorNumber> failed;
    try {
        loadListBytes("Amber\r\n   ", options, scratch.path().string());
    } catch (const RunError& error) {
        failed = error.number;
        EXPECT_EQ(error.detail, "KELDO.DAT: the file ends in blanks where a word should begin");
    }
    EXPECT_EQ(failed, error::inputPastEndOfFile);
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
}

}  // namespace
}  // namespace keldo
