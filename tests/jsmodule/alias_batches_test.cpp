/*
 * Checks that an alias run, handed over in batches, gives the same aliases in the same order as
 * composing them one by one. Each test builds options and a word list, makes an AliasRun from them
 * and calls nextBatch until a batch comes back with no aliases. Two readers rebuild the output as
 * UTF-16: one follows slots and text ends, the other takes plain text. The slot table lives as
 * long as the run, so batches have to be read in order from the first. Further tests cover the
 * list's encodings, the errors raised on the way, and the length figures known before the first
 * alias.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/run_error.h"
#include "generator/alias.h"
#include "jsmodule/alias_batches.h"
#include "support/worked_list.h"
#include "wordlist/item_reader.h"

namespace keldo {
namespace {

// UTF-8 text as a JavaScript string holds it: UTF-16 code units.
std::u16string utf16(std::string_view text) {
    // Expects well-formed UTF-8: the continuation bytes are read without a check against the end
    // of the text.
    std::u16string units;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // The mask keeps the payload bits of the first byte: 0x1F, 0x0F or 0x07 for two, three or
        // four bytes. For 日 (E6 97 A5) that leaves 6, and six bits from each further byte make
        // 0x197, then 0x65E5.
        char32_t character = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) character = character << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        if (character >= 0x10000) {
            // Characters past U+FFFF become a surrogate pair, ten bits in each half. The fox,
            // U+1F98A, leaves 0xF98A after the subtraction and gives D83E DD8A.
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
// in its slot, a slot without one standing for the text kept there; without a table, each alias
// its text.
std::vector<std::u16string> readBatches(AliasRun& run, std::size_t textBytes, std::size_t aliases) {
    // One table serves the whole run, since a later batch may name a slot that was filled by an
    // earlier one.
    std::vector<std::u16string> table(run.tableSlots());
    std::vector<std::u16string> given;
    AliasBatch batch;
    for (;;) {
        run.nextBatch(batch, textBytes, aliases);
        if (batch.aliases == 0) return given;
        // The same batch object is filled again on each call, so only its first textBytes bytes
        // are read, whatever the buffer holds beyond them.
        const std::u16string text = utf16(std::string_view(batch.text).substr(0, batch.textBytes));
        std::size_t start = 0;
        std::size_t next = 0;
        EXPECT_LE(batch.newTexts, batch.ends.size());
        const auto newText = [&] {
            EXPECT_LT(next, batch.newTexts) << "more new texts than the batch holds";
            // An end is an offset in UTF-16 code units into the batch's whole text, not in bytes.
            // Each text starts where the one before it ended, so the new texts have to be taken
            // strictly in order.
            const std::size_t end = batch.ends.at(next++);
            std::u16string alias = text.substr(start, end - start);
            start = end;
            return alias;
        };
        if (table.empty()) {
            EXPECT_TRUE(batch.slots.empty());
            for (std::size_t i = 0; i < batch.aliases; ++i) given.push_back(newText());
        } else {
            EXPECT_GE(batch.slots.size(), batch.aliases);
            for (std::size_t i = 0; i < batch.aliases; ++i) {
                const std::uint32_t slot = batch.slots.at(i);
                // A slot number below AliasBatch::newText repeats the text kept there; otherwise
                // that constant is subtracted to get the slot the next new text goes into. An
                // empty entry stands for a slot not filled yet, which works because no list read
                // this way forms an empty alias.
                if (slot < AliasBatch::newText) {
                    EXPECT_FALSE(table.at(slot).empty()) << "slot " << slot << " holds no text yet";
                    given.push_back(table.at(slot));
                    continue;
                }
                table.at(slot - AliasBatch::newText) = newText();
                given.push_back(table[slot - AliasBatch::newText]);
            }
        }
        // Nothing may be left over: each announced text was asked for by an alias, and the last
        // end falls exactly on the end of the text.
        EXPECT_EQ(next, batch.newTexts);
        EXPECT_EQ(start, text.size());
    }
}

// The text of a run that gives its text: its batches one after another.
std::u16string readText(AliasRun& run, std::size_t textBytes, std::size_t aliases) {
    std::u16string text;
    AliasBatch batch;
    for (;;) {
        run.nextBatch(batch, textBytes, aliases);
        if (batch.aliases == 0) return text;
        // A run that gives text needs neither slots nor ends, because the line feed after each
        // alias is already in the text. Every alias counts as a new text, repeated or not.
        EXPECT_TRUE(batch.slots.empty());
        EXPECT_TRUE(batch.ends.empty());
        EXPECT_EQ(batch.newTexts, batch.aliases);
        text += utf16(std::string_view(batch.text).substr(0, batch.textBytes));
    }
}

Options optionsFor(std::uint64_t count, std::vector<std::string> more = {}) {
    // The fixed time of day fixes the seed, so a test can seed its own RandomSource from
    // options.at and work out the same aliases. Arguments in `more` come after these two.
    std::vector<std::string> arguments{"--count=" + std::to_string(count), "--at=12:34:56"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    const std::vector<std::string_view> views(arguments.begin(), arguments.end());
    return aliasRunOptions(views);
}

std::vector<std::string> numberedWords(int count) {
    std::vector<std::string> words;
    // The test for 7 comes first, so a number divisible by both, such as 77, is marked as a lead
    // and not as a tail.
    for (int i = 0; i < count; ++i) words.push_back("w" + std::to_string(i) + (i % 7 == 0 ? "*" : i % 11 == 0 ? "." : ""));
    return words;
}

WordList listOf(const std::vector<std::string>& words, const Options& options) {
    const std::vector<std::string_view> views(words.begin(), words.end());
    return listOfWords(views, options);
}

TEST(AliasBatches, ReadAsTheScriptReadsThemTheyGiveTheAliasesInOrder) {
    // Characters of one to four bytes, so byte counts and code unit counts differ. The fox takes
    // two code units, and the accent in the last but one word is a character of its own.
    const std::vector<std::string> utf8Words{"Zoë", "Björn*", "Ångström.", "日本", "🦊", "e\u0301clair", "Ωmega."};
    // With a table (a few words) and without (many).
    const struct {
        const char* name;
        std::vector<std::string> words;
        bool table;
    } lists[] = {{"ten words", tenWords, true},
                 {"UTF-8 words", utf8Words, true},
                 {"700 words", numberedWords(700), true},
                 {"16 383 words", numberedWords(maxWordCount), false},
                 {"20 000 words", numberedWords(20000), false}};
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        // Has to agree with the arguments above it: the run takes its delimiter from the options,
        // the expected texts take theirs from here.
        std::string delimiter;
        bool unique;
    } variants[] = {{"as they are", {}, " ", false},
                    {"with a delimiter", {"--delimiter= · "}, " · ", false},
                    {"with an empty delimiter", {"--delimiter="}, "", false},
                    {"each once", {"--unique"}, " ", true}};
    // Batches of one alias each, of a few, and as large as the module makes them.
    const struct {
        // One byte is less than any alias of these lists, so a batch still has to carry one alias
        // beyond the limit. An empty batch would be read as the end of the run.
        std::size_t textBytes;
        std::size_t aliases;
    } limits[] = {{1, 1}, {40, 3}, {1 << 20, 1 << 18}};
    for (const auto& list : lists) {
        for (const auto& variant : variants) {
            // The few words give a few tens of different aliases.
            const std::uint64_t most = variant.unique && list.words.size() < 100 ? 20 : 3000;
            // For the short lists `most` is 20 when each alias is given once: the ten words allow
            // 38 pairs and the UTF-8 words 26, so the run can be completed.
            for (const std::uint64_t count : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{17}, most}) {
                const Options options = optionsFor(count, variant.arguments);
                const WordList words = listOf(list.words, options);
                RandomSource random;
                seedFromClock(random, *options.at);
                std::vector<std::u16string> expected;
                std::set<std::u16string> seen;
                // Repeats are drawn and dropped, so a run with --unique may take more attempts
                // than aliases. The bound on attempts stops a list with too few different aliases
                // from looping forever.
                for (int attempt = 0; expected.size() < count; ++attempt) {
                    ASSERT_LT(attempt, 100000) << "the list gives fewer different aliases than the test asks for";
                    const Alias alias = composeAlias(words, random);
                    const std::u16string text = utf16(alias.lead + variant.delimiter + alias.tail);
                    if (!variant.unique || seen.insert(text).second) expected.push_back(text);
                }
                for (const auto& limit : limits) {
                    SCOPED_TRACE(testing::Message() << list.name << ", " << variant.name << ", count " << count << ", batches of "
                                                    << limit.textBytes << " bytes or " << limit.aliases << " aliases");
                    AliasRun run(options, listOf(list.words, options), AliasRun::Given::aliases);
                    EXPECT_EQ(run.tableSlots() > 0, list.table);
                    EXPECT_EQ(readBatches(run, limit.textBytes, limit.aliases), expected);
                    AliasBatch after;
                    run.nextBatch(after, 1, 1);
                    EXPECT_EQ(after.aliases, 0u) << "a batch after the last alias";

                    AliasRun asText(options, listOf(list.words, options), AliasRun::Given::text);
                    EXPECT_EQ(asText.tableSlots(), 0u);
                    std::u16string lines;
                    for (const std::u16string& alias : expected) lines += alias + u"\n";
                    EXPECT_EQ(readText(asText, limit.textBytes, limit.aliases), lines) << "as text";
                }
            }
        }
    }
}

// A code page 437 list's bytes are its characters, each one UTF-16 code unit; a list held as
// UTF-8 (ISO 8859-1 here) gives its characters as they are.
TEST(AliasBatches, TextsAreTheCharactersOfTheListsEncoding) {
    const struct {
        std::string list;
        const char* encoding;
        std::u16string alias;
    } cases[] = {
        {"caf\x82\r\n\xB0\x9B\xE1\r\n", "cp437", u"café ░¢ß"},
        {"caf\xE9\r\n\xB0\xFF\r\n", "latin1", u"café °ÿ"},
        {"caf\x80\r\nx\x9D\r\n", "cp1252", u"caf€ x\u009D"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding);
        const Options options = optionsFor(200, {std::string("--encoding=") + c.encoding});
        std::string bytes = c.list;
        // The padding lies behind the list in memory, but the length passed on counts the list's
        // own bytes alone, so it does not become part of a word.
        bytes.append(ItemReader::paddingSize, '\0');
        AliasRun run(options, listOfBytes({bytes.data(), c.list.size()}, options), AliasRun::Given::aliases);
        const std::vector<std::u16string> given = readBatches(run, 1 << 20, 1 << 18);
        ASSERT_EQ(given.size(), 200u);
        std::set<std::u16string> different(given.begin(), given.end());
        // Two unmarked words can be paired in either order, and 200 aliases are expected to show
        // both. Splitting at the first blank works because neither word contains one.
        const std::u16string reversed = c.alias.substr(c.alias.find(u' ') + 1) + u' ' + c.alias.substr(0, c.alias.find(u' '));
        EXPECT_EQ(different, (std::set<std::u16string>{c.alias, reversed}));
    }
}

// What ends a call on the way raises the error keldo -n reports there.
TEST(AliasBatches, ErrorsOnTheWayAreThoseOfTheCountMode) {
    const Options options = optionsFor(100, {"--unique"});
    AliasRun run(options, listOf({"Amber", "Night"}, options), AliasRun::Given::aliases);
    AliasBatch batch;
    try {
        run.nextBatch(batch, 1 << 20, 1 << 18);
        ADD_FAILURE() << "more than two different aliases of two words";
    } catch (const RunError& error) {
        EXPECT_EQ(error.number, error::noAliasCanBeFormed);
        // Two plain words give just Amber Night and Night Amber, so the third different alias
        // cannot be found.
        EXPECT_EQ(error.detail, "KELDO.DAT: the list gives only 2 different aliases, fewer than the 100 asked for; ask for at "
                                "most 2");
    }
    EXPECT_TRUE(run.allDifferentGiven());
    // Each word fits on its own, but together with the blank they make 16400 + 1 + 16401 = 32802
    // bytes, over the limit of 32767.
    const std::string half(16400, 'y');
    const Options one = optionsFor(1);
    AliasRun tooLong(one, listOf({half, half + "z"}, one), AliasRun::Given::text);
    try {
        tooLong.nextBatch(batch, 1 << 20, 1 << 18);
        ADD_FAILURE() << "an alias of more than 32 767 bytes";
    } catch (const RunError& error) {
        EXPECT_EQ(error.number, error::illegalFunctionCall);
    }
    // Tells the two failures apart: this run stopped on a length, not because its different
    // aliases had run out.
    EXPECT_FALSE(tooLong.allDifferentGiven());
}

// What the script weighs a call by before its first alias: no alias is shorter than the shortest
// the figures give, the mean is that of the words, and the list has no more different aliases than
// they say.
TEST(AliasBatches, NoAliasIsShorterThanTheShortestGiven) {
    const struct {
        const char* name;
        std::vector<std::string> words;
        std::vector<std::string> arguments;
        // The shortest lead, the delimiter and the shortest tail, in UTF-16 code units. It is a
        // lower bound that may not be reached: Amber and Iron give 4 + 3 + 4 = 11 by using Iron
        // twice, while their real aliases have 12.
        std::uint32_t shortest;
        // The means of leads and tails are each rounded down before they are added: 6 / 2 + 1 + 7
        // / 2 is 3 + 1 + 3 = 7.
        std::uint32_t mean;
    } cases[] = {
        // Leads: Amber Captain Night Doctor Iron Velvet; tails: Amber Silent Night Wolf Iron
        // Velvet Storm.
        {"the ten words", tenWords, {}, 4 + 1 + 4, 33 / 6 + 1 + 35 / 7},
        {"markers off, excluded words left out", {"ab*", "abcd", "x@", "abc."}, {}, 2 + 1 + 3, 6 / 2 + 1 + 7 / 2},
        {"a delimiter of UTF-8", {"Amber", "Iron"}, {"--delimiter= · "}, 4 + 3 + 4, 4 + 3 + 4},
        // Each character of these takes three bytes, one code unit.
        {"UTF-8", {"日本", "東京都"}, {}, 2 + 1 + 2, 2 + 1 + 2},
        {"empty words", {"", "", "x"}, {"--delimiter=-"}, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Options options = optionsFor(500, c.arguments);
        AliasRun run(options, listOf(c.words, options), AliasRun::Given::aliases);
        const AliasRun::AliasUnits units = run.aliasUnits();
        EXPECT_EQ(units.shortest, c.shortest);
        EXPECT_EQ(units.mean, c.mean);
        const std::vector<std::u16string> given = readBatches(run, 1 << 20, 1 << 18);
        std::set<std::u16string> different(given.begin(), given.end());
        EXPECT_LE(different.size(), run.differentAliases());
        for (const std::u16string& alias : given) EXPECT_GE(alias.size(), c.shortest);
    }
}

}  // namespace
}  // namespace keldo
