#include "wordlist/item_reader.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/scratch_dir.h"
#include "wordlist/reference_reader.h"
#include "wordlist/outcome.h"
#include "wordlist/word_list.h"
#include "wordlist/word_list_builder.h"

namespace keldo::test {
namespace {

using namespace std::string_literals;

// The instruction sets this processor has: the reader gives the same items with each.
std::vector<Simd> everySimd() {
    std::vector<Simd> found;
    for (const Simd simd : {Simd::bytes, Simd::sse2, Simd::avx2}) {
        if (hasSimd(simd)) found.push_back(simd);
    }
    return found;
}

std::string nameOf(Simd simd) {
    switch (simd) {
    case Simd::sse2: return "SSE2";
    case Simd::avx2: return "AVX2";
    case Simd::bytes: break;
    }
    return "bytes";
}

Outcome readItems(int fd, std::size_t bufferSize, ItemRules rules = {}, Simd simd = fastestSimd()) {
    try {
        ItemReader reader(fd, bufferSize, rules, simd);
        Outcome outcome;
        while (!reader.atFileEnd()) outcome.words.emplace_back(reader.readItem());
        return outcome;
    } catch (const RunError& error) {
        return failure(error.number);
    }
}

// Reads every item in batches of `batchSize` words, as the loader's second pass does, and adds
// the lengths of the stretches that hold each batch to `stretchBytes`.
Outcome readInBatches(int fd, std::size_t bufferSize, std::size_t batchSize, std::uint64_t& stretchBytes,
                      ItemRules rules, Simd simd) {
    try {
        ItemReader reader(fd, bufferSize, rules, simd);
        Outcome outcome;
        std::vector<std::string_view> batch(batchSize);
        while (const std::size_t got = reader.readItems(batch)) {
            EXPECT_LE(got, batchSize);
            const char* stretch = batch[0].data();
            const char* end = stretch;
            for (std::size_t i = 0; i < got; ++i) {
                EXPECT_GE(batch[i].data(), end) << "word " << i << " of a batch is not after the one before";
                end = batch[i].data() + batch[i].size();
                outcome.words.emplace_back(batch[i]);
            }
            stretchBytes += static_cast<std::uint64_t>(end - stretch);
        }
        EXPECT_TRUE(reader.atFileEnd()) << "no word given before the end";
        return outcome;
    } catch (const RunError& error) {
        return failure(error.number);
    }
}

class ItemReaderFile : public ::testing::Test {
protected:
    Outcome readThrough(std::string_view content, std::size_t bufferSize) const {
        scratch_.write("KELDO.DAT", content);
        return readItems(openList().fd(), bufferSize);
    }

    // Reads `content` through a buffer of `bufferSize` bytes in every way the loader and the
    // tests use, with every instruction set: one item at a time, in batches of several sizes,
    // skipping to the end, which must count the items and make room for every batch's stretch,
    // and the loader's two passes, which must also count each class of word.
    void expectEveryWayGives(std::string_view content, std::size_t bufferSize, const Outcome& expected,
                             ItemRules rules = {}) const {
        scratch_.write("KELDO.DAT", content);
        for (const Simd simd : everySimd()) {
            SCOPED_TRACE(nameOf(simd));
            EXPECT_EQ(readItems(openList().fd(), bufferSize, rules, simd), expected) << "one item at a time";
            std::uint64_t mostStretchBytes = 0;
            for (const std::size_t batchSize : {1, 3, 256}) {
                std::uint64_t stretchBytes = 0;
                EXPECT_EQ(readInBatches(openList().fd(), bufferSize, batchSize, stretchBytes, rules, simd), expected)
                    << "in batches of " << batchSize;
                mostStretchBytes = std::max(mostStretchBytes, stretchBytes);
            }
            EXPECT_EQ(readFromMemory(content, rules, simd), expected) << "from memory";
            try {
                const OpenFile file = openList();
                ItemReader reader(file.fd(), bufferSize, rules, simd);
                const ItemReader::Skipped skipped = reader.skipToEnd();
                EXPECT_EQ(expected.error, std::nullopt) << "skipping to the end raised no error";
                EXPECT_EQ(skipped.items, static_cast<std::int64_t>(expected.words.size())) << "skipping to the end";
                EXPECT_GE(skipped.bytes, mostStretchBytes) << "skipping to the end";
            } catch (const RunError& error) {
                EXPECT_EQ(std::optional<int>(error.number), expected.error) << "skipping to the end";
            }
            expectTwoPassesGive(bufferSize, expected, rules, simd);
        }
    }

    // The loader's two passes over KELDO.DAT, as loadWordList makes them: the words and the
    // count of each class.
    void expectTwoPassesGive(std::size_t bufferSize, const Outcome& expected, ItemRules rules, Simd simd) const {
        try {
            const OpenFile file = openList();
            ItemReader reader(file.fd(), bufferSize, rules, simd);
            const ItemReader::Skipped skipped = reader.skipToEnd();
            const OpenFile again = openList();
            reader.startOver(again.fd());
            WordListBuilder builder(skipped.items, skipped.bytes, maxListWordCount);
            builder.fill(reader);
            const WordList list = std::move(builder).finish();
            EXPECT_EQ(outcomeOf(list), expected) << "two passes";
            expectClassesCounted(list, expected);
        } catch (const RunError& error) {
            EXPECT_EQ(std::optional<int>(error.number), expected.error) << "two passes";
        }
    }

    static Outcome outcomeOf(const WordList& list) {
        Outcome outcome;
        for (std::int32_t i = 1; i <= list.count(); ++i) outcome.words.emplace_back(list.word(i));
        return outcome;
    }

    static void expectClassesCounted(const WordList& list, const Outcome& expected) {
        std::array<std::int32_t, 4> counts{};
        for (const std::string& word : expected.words) ++counts[static_cast<std::size_t>(classOf(word))];
        EXPECT_EQ(list.classCounts().plain, counts[static_cast<std::size_t>(WordClass::plain)]) << "plain words";
        EXPECT_EQ(list.classCounts().excluded, counts[static_cast<std::size_t>(WordClass::excluded)]) << "words of @";
        EXPECT_EQ(list.classCounts().lead, counts[static_cast<std::size_t>(WordClass::lead)]) << "words of *";
        EXPECT_EQ(list.classCounts().tail, counts[static_cast<std::size_t>(WordClass::tail)]) << "words of .";
    }

    OpenFile openList() const { return OpenFile(::open((scratch_ / "KELDO.DAT").c_str(), O_RDONLY | O_CLOEXEC)); }

    // The items of `content` read from memory, as a list that came through a pipe is read, in
    // batches and then skipped over again from the start.
    static Outcome readFromMemory(std::string_view content, ItemRules rules, Simd simd) {
        std::string bytes(content);
        bytes.append(ItemReader::paddingSize, '\0');
        const std::string_view held(bytes.data(), content.size());
        try {
            ItemReader reader(held, rules, simd);
            Outcome outcome;
            std::vector<std::string_view> batch(7);
            while (const std::size_t got = reader.readItems(batch)) {
                for (std::size_t i = 0; i < got; ++i) outcome.words.emplace_back(batch[i]);
            }
            reader.startOver(held);
            EXPECT_EQ(reader.skipToEnd().items, static_cast<std::int64_t>(outcome.words.size())) << "skipped from memory";
            return outcome;
        } catch (const RunError& error) {
            return failure(error.number);
        }
    }

    // A content made mostly of the bytes the rules treat specially, with runs of ordinary
    // characters long enough to be searched in wide steps.
    static std::string randomContent(std::mt19937& random, std::size_t maxLength) {
        static const std::string alphabet = "\r\n\r\n,,\"\"  \t\0\x1A" "aB7\xE9"s;
        std::uniform_int_distribution<std::size_t> length(0, maxLength);
        std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
        std::uniform_int_distribution<int> run(0, 9);
        std::string content;
        const std::size_t target = length(random);
        while (content.size() < target) {
            if (run(random) == 0) {
                content.append(static_cast<std::size_t>(run(random) * 7), 'x');
            } else {
                content += alphabet[pick(random)];
            }
        }
        return content;
    }

    ScratchDir scratch_;
};

TEST_F(ItemReaderFile, EveryBufferSizeGivesTheWordsOfTheRules) {
    const std::vector<std::string> contents = {
        "Amber\r\nCaptain*\r\nSilent.\r\n",
        "\"quoted, with comma\" , next\r\n\"open\r\nquote",
        "A\n\n\n\rB\r\nC\n\n",
        "   lead\t \r\n\t\"tab,quote\"\r\n",
        "A\0\0B\0\r\0\n"s,
        std::string(40, 'x') + "\r\n" + std::string(33, 'y') + "," + std::string(15, 'z') + "\x1A" "after",
        std::string(32766, 'm') + "\r\n" + std::string(32767, 'n'),
        std::string(32766, 'm') + "," + std::string(32766, 'n') + "\r" + std::string(32767, 'o') + "\r\n",
        "\"" + std::string(100, 'q') + "\0\""s + "   ,\r\n",
        // Runs of NUL bytes, passed in wide steps, cut by the buffer's end anywhere.
        "A" + std::string(100, '\0') + "B\r\n" + std::string(70, '\0') + "\r\n" + std::string(64, '\0') + "C",
        std::string(5000, '\0') + "x,\"" + std::string(300, '\0') + "q\"" + std::string(129, '\0'),
        std::string(1000, '\0'),
    };
    for (const std::string& content : contents) {
        const Outcome expected = ReferenceReader(content).readAll();
        // Items of tens of kilobytes are read every way only through the larger buffers: in the
        // tiny ones each way would take a read call for every few bytes.
        const bool longItems = content.size() > 1000;
        for (const std::size_t bufferSize : {1, 2, 3, 5, 16, 17, 31, 4096, 131072}) {
            SCOPED_TRACE("buffer of " + std::to_string(bufferSize) + ", content: " + escaped(content));
            if (longItems && bufferSize < 16) {
                EXPECT_EQ(readThrough(content, bufferSize), expected);
            } else {
                expectEveryWayGives(content, bufferSize, expected);
            }
        }
    }
}

TEST_F(ItemReaderFile, ItemsOfEveryKindCutByTheBufferAtEveryPlace) {
    // Short items that are read in one step where they lie whole in the buffer, beside the ones
    // that are not, so that each byte of each kind of item end falls on a buffer's end once.
    const std::vector<std::string> contents = {
        "Torgarbel\r\nElf\r\n\r\nAn,b,,c\rd\r\re\r\n",
        "tab\t\r\n\tlead\r\ntrail  \r\n\t \"q\"x\r\n, \"quoted\"\r\n",
        "a\r\n b\r\n\"c\"\r\nd\0e\r\nf\ng\r\nh\r\n\ni\r\nj\r\x1A",
        std::string(20, 'w') + "\r\n" + std::string(16, 'x') + "\r\n" + std::string(15, 'y') + "," +
            std::string(17, 'z'),
    };
    for (const std::string& content : contents) {
        const Outcome expected = ReferenceReader(content).readAll();
        for (std::size_t bufferSize = 1; bufferSize <= content.size() + 1; ++bufferSize) {
            SCOPED_TRACE("buffer of " + std::to_string(bufferSize) + ", content: " + escaped(content));
            expectEveryWayGives(content, bufferSize, expected);
        }
    }
}

// The common items are found 64 bytes at a time: every kind of item and item end falls on every
// place of a block, and of the buffer, under both readings of an LF alone.
TEST_F(ItemReaderFile, ItemsOfEveryKindFallOnEveryPlaceOfABlock) {
    const std::string tail = "ab\r\ncd,ef\rg\nh\n\ni\r\r\n \tj k \r\n,\"q,r\"s\r\n\0t\r\n\n\ru\r\n";
    for (const bool lf : {false, true}) {
        for (std::size_t lead = 0; lead <= 130; ++lead) {
            const std::string content = std::string(lead, 'x') + "\r\n" + tail + std::string(lead % 70, 'y') + "\r";
            const Outcome expected = ReferenceReader(content, lf).readAll();
            for (const std::size_t bufferSize : {std::size_t{61}, std::size_t{64}, std::size_t{100}, ItemReader::defaultBufferSize}) {
                SCOPED_TRACE("--lf " + std::to_string(lf) + ", buffer of " + std::to_string(bufferSize) +
                             ", content: " + escaped(content));
                expectEveryWayGives(content, bufferSize, expected, ItemRules{.lfEndsItems = lf});
            }
            if (HasFailure()) return;
        }
    }
}

// Lines of any length between the blocks' ends, and words of the longest length the fast way
// takes, and one more, whose error the rules raise.
TEST_F(ItemReaderFile, LongItemsAcrossBlocksKeepTheirLimit) {
    for (const std::size_t length : {63, 64, 65, 127, 128, 129, 32700, 32765, 32766, 32767, 32830}) {
        for (const char* end : {"\r\n", ",", "\r"}) {
            const std::string content = "a\r\n" + std::string(length, 'w') + end + "b\r\n";
            SCOPED_TRACE(std::to_string(length) + " bytes, ended by " + escaped(end));
            expectEveryWayGives(content, ItemReader::defaultBufferSize, ReferenceReader(content).readAll());
        }
    }
    // A short word cut from the very end of the longest item the rules gather, which the loader
    // copies in sixteen bytes.
    for (const std::size_t tabs : {32750, 32760, 32765}) {
        const std::string content = "a\r\n" + std::string(tabs, '\t') + "x\0\r\nb\r\n"s;
        SCOPED_TRACE(std::to_string(tabs) + " tabs before the word");
        expectEveryWayGives(content, ItemReader::defaultBufferSize, ReferenceReader(content).readAll());
    }
}

// A list long enough for the plain runs of both passes (groups of 512 bytes, blocks of 64), of
// words of many lengths, some marked, some longer than the sixteen bytes a word is copied in.
std::string plainList(std::string_view lineEnd, int words) {
    static const char* const endings[] = {"", "*", "", ".", "@", ""};
    std::string content;
    for (int i = 0; i < words; ++i) {
        content += std::string(static_cast<std::size_t>(1 + i * 7 % 23), static_cast<char>('a' + i % 26));
        content += endings[i % 6];
        content += i % 11 == 10 ? "," : std::string(lineEnd);
    }
    return content;
}

// The plain runs take the bytes only where the rules would read them the same way: every byte
// the rules treat otherwise, planted at each place around a group's and a block's end, gives the
// words the rules give, in every way and with every instruction set.
TEST_F(ItemReaderFile, PlainRunsStopForEveryByteTheRulesReadOtherwise) {
    const std::string planted[] = {"\"", "\0"s, "\x1A", "\n", " ", "\t", "\x01", "\r", ",", "\xE9", "\r\n", "  "};
    for (const bool lf : {false, true}) {
        const std::string list = plainList(lf ? "\n" : "\r\n", 160);
        ASSERT_GT(list.size(), 1300u);
        // The runs start one block in: the groups of the first pass end at 576 and 1088.
        for (std::size_t at = 540; at < 660 && !HasFailure(); ++at) {
            for (const std::string& bytes : planted) {
                std::string content = list;
                content.insert(at, bytes);
                SCOPED_TRACE("--lf " + std::to_string(lf) + ", " + escaped(bytes) + " at " + std::to_string(at));
                expectEveryWayGives(content, ItemReader::defaultBufferSize, ReferenceReader(content, lf).readAll(),
                                    ItemRules{.lfEndsItems = lf});
            }
        }
    }
}

// Items that end in no group of the first pass, nor in a block of the second, and lists whose
// words end on every place of a block.
TEST_F(ItemReaderFile, PlainRunsTakeLongItemsAndItemsEndingAnywhere) {
    for (const std::size_t length : {15, 16, 17, 31, 32, 33, 63, 64, 65, 511, 512, 513, 1500, 32700}) {
        const std::string content =
            plainList("\r\n", 120) + std::string(length, 'L') + "*\r\n" + plainList("\r", 120) + std::string(length, 'M');
        SCOPED_TRACE("an item of " + std::to_string(length) + " bytes");
        expectEveryWayGives(content, ItemReader::defaultBufferSize, ReferenceReader(content).readAll());
    }
    for (std::size_t lead = 0; lead < 64; ++lead) {
        const std::string content = std::string(lead, 'x') + plainList(",", 300);
        SCOPED_TRACE("a lead of " + std::to_string(lead) + " bytes");
        expectEveryWayGives(content, 4096, ReferenceReader(content).readAll());
    }
}

// The second pass stores no more words than the first made room for, and gives the words that
// fit a block too small for them all the room they need.
TEST_F(ItemReaderFile, PlainRunsKeepToTheRoomOfTheTable) {
    const std::string content = plainList("\r\n", 400);
    scratch_.write("KELDO.DAT", content);
    const Outcome all = ReferenceReader(content).readAll();
    for (const Simd simd : everySimd()) {
        for (const std::int64_t room : {std::int64_t{1}, std::int64_t{7}, std::int64_t{100}, std::int64_t{399},
                                        std::int64_t{400}, std::int64_t{1000}}) {
            for (const std::uint64_t bytes : {std::uint64_t{0}, std::uint64_t{200}, std::uint64_t{content.size()}}) {
                SCOPED_TRACE(nameOf(simd) + ", room for " + std::to_string(room) + " words and " + std::to_string(bytes) +
                             " bytes");
                const OpenFile file = openList();
                ItemReader reader(file.fd(), ItemReader::defaultBufferSize, {}, simd);
                WordListBuilder builder(room, bytes, maxListWordCount);
                builder.fill(reader);
                const WordList list = std::move(builder).finish();
                Outcome expected = all;
                expected.words.resize(std::min(expected.words.size(), static_cast<std::size_t>(room)));
                EXPECT_EQ(outcomeOf(list), expected);
                expectClassesCounted(list, expected);
            }
        }
    }
}

TEST_F(ItemReaderFile, RandomContentReadsAsTheRulesSayOrFailsWithItsError) {
    std::mt19937 random(20240601);
    for (int round = 0; round < 400 && !HasFailure(); ++round) {
        const std::string content = randomContent(random, round < 300 ? 40 : 400);
        const bool lf = round % 2 == 1;
        const Outcome expected = ReferenceReader(content, lf).readAll();
        for (std::size_t bufferSize : {std::size_t{1}, std::size_t{7}, ItemReader::defaultBufferSize}) {
            SCOPED_TRACE("round " + std::to_string(round) + ", --lf " + std::to_string(lf) + ", buffer of " +
                         std::to_string(bufferSize) + ", content: " + escaped(content, 400));
            expectEveryWayGives(content, bufferSize, expected, ItemRules{.lfEndsItems = lf});
        }
    }
}

TEST_F(ItemReaderFile, RandomListsLoadOrRaiseARunError) {
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        const std::string content = randomContent(random, 120);
        SCOPED_TRACE("round " + std::to_string(round) + ", content: " + escaped(content, 400));
        scratch_.write("KELDO.DAT", content);
        const Outcome outcome = loadOutcome(scratch_.path().string());
        if (outcome.error) {
            EXPECT_EQ(*outcome.error, error::inputPastEndOfFile);
        } else {
            EXPECT_EQ(outcome, ReferenceReader(content).readAll());
        }
    }
}

TEST_F(ItemReaderFile, EndMarkEndsTheFileForGood) {
    scratch_.write("KELDO.DAT", "A\r\n\x1A" "B\r\n");
    const OpenFile file(::open((scratch_ / "KELDO.DAT").c_str(), O_RDONLY | O_CLOEXEC));
    ItemReader reader(file.fd());
    ASSERT_FALSE(reader.atFileEnd());
    EXPECT_EQ(reader.readItem(), "A");
    EXPECT_TRUE(reader.atFileEnd());
    EXPECT_TRUE(reader.atFileEnd());
    try {
        reader.readItem();
        ADD_FAILURE() << "read past the end mark";
    } catch (const RunError& error) {
        EXPECT_EQ(error.number, error::inputPastEndOfFile);
    }
}

TEST_F(ItemReaderFile, StartingOverReadsTheNextFileFromItsStartToItsEnd) {
    // The buffer is made no larger than the first file; the next one is far longer.
    std::string longer;
    std::vector<std::string> expected;
    for (int i = 0; i < 300; ++i) {
        expected.push_back("word" + std::to_string(i));
        longer += expected.back() + "\r\n";
    }
    scratch_.write("OTHER.DAT", longer);
    for (const std::string first : {"", "A,B\r\n\x1A" "after"}) {
        SCOPED_TRACE("first file: " + escaped(first));
        scratch_.write("KELDO.DAT", first);
        const OpenFile firstFile = openList();
        ItemReader reader(firstFile.fd());
        reader.skipToEnd();
        ASSERT_TRUE(reader.atFileEnd());

        const OpenFile second(::open((scratch_ / "OTHER.DAT").c_str(), O_RDONLY | O_CLOEXEC));
        reader.startOver(second.fd());
        std::vector<std::string> read;
        std::vector<std::string_view> batch(64);
        while (const std::size_t got = reader.readItems(batch)) read.insert(read.end(), batch.begin(), batch.begin() + got);
        EXPECT_EQ(read, expected);
    }
}

TEST(ItemReader, FailingReadIsAccessError) {
    ScratchDir scratch;
    // A directory opens for reading but refuses every read.
    const OpenFile folder(::open(scratch.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(folder.isOpen());
    EXPECT_EQ(readItems(folder.fd(), ItemReader::defaultBufferSize), failure(error::pathFileAccessError));
}

volatile sig_atomic_t alarms = 0;
void countAlarm(int) { alarms = alarms + 1; }

TEST(ItemReader, ReadInterruptedBySignalsGoesOn) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    test::ChildProcess writer = test::ChildProcess::fork();
    if (writer.inChild()) {
        ::close(pipeEnds[0]);
        for (const char* piece : {"Alpha\r", "\nBe", "ta,Gam", "ma\r\n"}) {
            ::usleep(20000);
            if (::write(pipeEnds[1], piece, std::char_traits<char>::length(piece)) < 0) ::_exit(1);
        }
        ::_exit(0);
    }
    ::close(pipeEnds[1]);

    // No SA_RESTART: every alarm that lands in a read makes it fail with EINTR.
    struct sigaction action {};
    action.sa_handler = countAlarm;
    struct sigaction previous {};
    ::sigaction(SIGALRM, &action, &previous);
    const itimerval often{{0, 1000}, {0, 1000}};
    ::setitimer(ITIMER_REAL, &often, nullptr);

    const Outcome outcome = readItems(pipeEnds[0], ItemReader::defaultBufferSize);

    const itimerval off{};
    ::setitimer(ITIMER_REAL, &off, nullptr);
    ::sigaction(SIGALRM, &previous, nullptr);
    ::close(pipeEnds[0]);
    const std::optional<int> status = writer.waitForExit(10'000);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    EXPECT_EQ(outcome, words({"Alpha", "Beta", "Gamma"}));
}

TEST_F(ItemReaderFile, SecondPassNeverStoresMoreWordsThanTheFirstMadeRoomFor) {
    const struct {
        int room;
        Outcome expected;
    } cases[] = {
        {3, words({"A", "B", "C"})},
        {5, words({"A", "B", "C", "D", "E"})},
        {8, words({"A", "B", "C", "D", "E"})},
        {0, words({})},
    };
    scratch_.write("KELDO.DAT", "A\r\nB\r\nC\r\nD\r\nE\r\n");
    for (const auto& c : cases) {
        SCOPED_TRACE("room for " + std::to_string(c.room));
        const OpenFile file(::open((scratch_ / "KELDO.DAT").c_str(), O_RDONLY | O_CLOEXEC));
        // The byte reservation of the first pass is only a hint: here it is too small.
        WordListBuilder builder(c.room, 1);
        ItemReader reader(file.fd());
        builder.fill(reader);
        const WordList list = std::move(builder).finish();
        Outcome outcome;
        for (int i = 1; i <= list.count(); ++i) outcome.words.emplace_back(list.word(i));
        EXPECT_EQ(outcome, c.expected);
    }
}

}  // namespace
}  // namespace keldo::test
