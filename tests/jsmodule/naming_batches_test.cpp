// The module's runs under the naming options, a key and --format: their batches give the aliases
// and the records of the count mode's own loop, and their failures are said in the module's terms.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/run_error.h"
#include "jsmodule/alias_batches.h"
#include "jsmodule/call_failures.h"
#include "run/alias_records.h"
#include "run/counted_aliases.h"
#include "support/scratch_dir.h"
#include "support/worked_list.h"

namespace keldo {
namespace {

Options optionsFor(std::uint64_t count, const std::vector<std::string>& more) {
    std::vector<std::string> arguments{"--count=" + std::to_string(count)};
    arguments.insert(arguments.end(), more.begin(), more.end());
    const std::vector<std::string_view> views(arguments.begin(), arguments.end());
    return aliasRunOptions(views);
}

WordList listOf(const std::vector<std::string>& words, const Options& options) {
    const std::vector<std::string_view> views(words.begin(), words.end());
    return listOfWords(views, options);
}

std::vector<std::string> numberedWords(int count) {
    std::vector<std::string> words;
    for (int i = 0; i < count; ++i) words.push_back("Wörd" + std::to_string(i) + (i % 7 == 0 ? "*" : i % 11 == 0 ? "." : ""));
    return words;
}

// The text of a run's batches one after another, and the aliases they hold.
struct Read {
    std::string text;
    std::uint64_t aliases = 0;
};

// The batches of `run` to the last, each of up to `textBytes` bytes or `aliases` aliases: their
// texts (a batch of no alias may bring some: CSV's header), and for a run of the aliases the
// alias texts one a line.
Read readAll(AliasRun& run, std::size_t textBytes, std::size_t aliases) {
    Read read;
    AliasBatch batch;
    for (;;) {
        run.nextBatch(batch, textBytes, aliases);
        read.text += std::string_view(batch.text).substr(0, batch.textBytes);
        read.aliases += batch.aliases;
        if (batch.aliases == 0) return read;
    }
}

// What keldo -n writes for `options` on `words`: the count mode's aliases, as lines or records.
std::string countModeText(const std::vector<std::string>& words, const Options& options) {
    const WordList list = listOf(words, options);
    CountedAliases aliases(list, options, "words");
    std::optional<AliasRecords> records;
    std::string text;
    if (options.format != OutputFormat::text) {
        records.emplace(options.format, list.textEncoding(), aliases.delimiter());
        text += records->header();
    }
    for (std::uint64_t i = 0; i < options.count; ++i) {
        const std::optional<AliasWords> alias = aliases.next();
        if (!alias) break;
        if (records) {
            records->append(text, *alias);
        } else {
            text += std::string(alias->lead) + aliases.delimiter() + std::string(alias->tail) + "\n";
        }
    }
    return text;
}

TEST(NamingBatches, TheyGiveTheCountModesAliasesAndRecords) {
    test::ScratchDir dir;
    dir.write("blocked.txt", "wolf\nIron Storm\n*ört7*\n");
    const std::string block = "--block=" + (dir / "blocked.txt").string();
    const std::vector<std::string> utf8Words{"Zoë",   "Björn*", "Ångström.", "Łukasz", "日本*",   "Straße.",
                                             "Night", "Iron",   "e\u0301clair", "Ωmega", "Mañana", "Wolf."};
    // A few words (a table) and many (none).
    const struct {
        const char* name;
        std::vector<std::string> words;
    } lists[] = {{"ten words", tenWords}, {"UTF-8 words", utf8Words}, {"20 000 words", numberedWords(20000)}};
    const std::vector<std::vector<std::string>> variants = {
        {"--key=Zoë"},
        {"--at=12:34:56", "--case=lower"},
        {"--key=t", "--case=title", "--delimiter=-"},
        {"--at=12:34:56", "--ascii"},
        {"--at=12:34:56", "--ascii", "--case=upper", "--max-length=17"},
        {"--key=b", block, "--unique"},
        {"--key=c", "--format=csv"},
        {"--key=j", "--format=json", "--ascii", block, "--delimiter=\"\t"},
    };
    for (const auto& list : lists) {
        for (const auto& variant : variants) {
            for (const std::uint64_t count : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{20}, std::uint64_t{2000}}) {
                const Options options = optionsFor(count, variant);
                // Each once, the few words have fewer aliases than the most asked for.
                if (options.unique && list.words.size() < 100 && count > 20) continue;
                std::string about = list.name;
                for (const std::string& argument : variant) about += " " + argument;
                SCOPED_TRACE(about + ", count " + std::to_string(count));
                const std::string expected = countModeText(list.words, options);
                for (const std::size_t limit : {std::size_t{1}, std::size_t{1} << 20}) {
                    AliasRun asText(options, listOf(list.words, options), AliasRun::Given::text);
                    const Read text = readAll(asText, limit, limit);
                    EXPECT_EQ(text.text, expected) << "batches of " << limit;
                    EXPECT_EQ(text.aliases, count);
                    if (options.format != OutputFormat::text) continue;
                    AliasRun asAliases(options, listOf(list.words, options), AliasRun::Given::aliases);
                    EXPECT_EQ(readAll(asAliases, limit, limit).aliases, count);
                }
            }
        }
    }
}

// The script weighs a call by the fewest units a record can have: none is shorter.
TEST(NamingBatches, NoRecordIsShorterThanTheShortestGiven) {
    for (const char* format : {"--format=csv", "--format=json"}) {
        SCOPED_TRACE(format);
        const Options options = optionsFor(500, {"--key=u", format, "--delimiter=+"});
        AliasRun run(options, listOf(tenWords, options), AliasRun::Given::text);
        const std::uint32_t shortest = run.aliasUnits().shortest;
        // Four letters, a delimiter, four letters: Iron+Wolf.
        EXPECT_EQ(shortest, std::string_view(format).ends_with("csv") ? 9u + 8 + 3 : 9u + 8 + 32);
        std::string text = readAll(run, 1 << 20, 1 << 18).text;
        if (text.starts_with("alias")) text.erase(0, text.find('\n') + 1);
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = text.find('\n', at);
            EXPECT_GE(end - at, shortest) << text.substr(at, end - at);
            at = end + 1;
        }
    }
}

TEST(NamingBatches, BlockTextsAreNamedAsTheCallGaveThem) {
    const struct {
        std::string line;
        BlockTexts blocks;
        std::string inModule;
    } cases[] = {
        {"/block/0:3: a rule is one word", BlockTexts::one, "block:3: a rule is one word"},
        {"/block/12:3: not UTF-8", BlockTexts::array, "block[12]:3: not UTF-8"},
        {"KELDO.DAT: no alias can be formed with --block /block/0 --block /block/1 --case=lower --ascii",
         BlockTexts::array, "list: no alias can be formed with block[0] block[1] case: lower ascii: true"},
        {"with --block /block/0 --max-length=3", BlockTexts::one, "with block maxLength: 3"},
        // What only looks like one stays.
        {"/block/ /blocks/1 /block/x a/block/1 '/block/1'", BlockTexts::array, "/block/ /blocks/1 /block/x a/block/1 '/block/1'"},
    };
    for (const auto& c : cases) EXPECT_EQ(inModuleTerms(c.line, "list", c.blocks), c.inModule) << c.line;
    EXPECT_EQ(blockTextFile(3), "/block/3");
}

TEST(NamingBatches, ABlockTextRefusedIsAValueRefused) {
    const std::exception_ptr refused = std::make_exception_ptr(Refusal{"/block/1:2: a rule is one word"});
    const CallFailure started = callFailureOf(refused, CallStep::start, "list", false, BlockTexts::array);
    EXPECT_EQ(started.kind, FailureKind::rangeError);
    EXPECT_TRUE(started.code.empty());
    EXPECT_EQ(started.message, "block[1]:2: a rule is one word");
    // The list's own refusals are still what the list gives.
    const CallFailure listed = callFailureOf(refused, CallStep::list, "list", false);
    EXPECT_EQ(listed.kind, FailureKind::error);
    EXPECT_EQ(listed.code, failure_code::badList);
}

}  // namespace
}  // namespace keldo
