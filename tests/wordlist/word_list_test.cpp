/*
 * Checks what loading a word list gives for exact bytes: the words, or the error with its number
 * and line. One table of contents is run from a file, through a pipe and from bytes in memory, and
 * the results must agree. The load helpers catch what a load throws and turn it into plain values,
 * so that a success and a failure are compared in the same way. Tests on the fixture write into a
 * scratch folder first and load afterwards. Cases that must give up privileges or limit memory
 * load in a child process and bring the error number back as its exit status.
 */
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <iconv.h>

#include "support/child_process.h"
#include "support/stream_feed.h"
#include "support/scratch_dir.h"
#include "wordlist/item_reader.h"
#include "wordlist/list_file.h"
#include "wordlist/outcome.h"
#include "wordlist/word_list.h"

namespace keldo::test {
namespace {

using namespace std::string_literals;

// A content and what it must give, whichever way the bytes reach the reader. The file, stream and
// in-memory tests share the table below, so a new row has to hold for all three.
struct ListCase {
    // Rows with a NUL inside need the s suffix: a plain literal converted to a string stops at its
    // first NUL, and the row would test a shorter content.
    std::string content;
    Outcome expected;
};

// ‹CR› 0Dh, ‹LF› 0Ah, ‹TAB› 09h, ‹SP› 20h, ‹Q› 22h, ‹NUL› 00h, ‹1A› 1Ah.
const std::vector<ListCase> fileContents = {
    {"", words({})},
    {"A\r\nB\r\n", words({"A", "B"})},
    {"A\r\nB", words({"A", "B"})},
    {"A\r\nB\r\n\r\n", words({"A", "B", ""})},
    {"A\nB\nC\n", words({"ABC"})},
    {"A\rB\r", words({"A", "B"})},
    {"A\r\r\n", words({"A", ""})},
    {"A, B\r\n", words({"A", "B"})},
    {"A,,B\r\n", words({"A", "", "B"})},
    {"A,\r\n", words({"A", ""})},
    {"  A  \r\n", words({"A"})},
    {"\tA\t\r\n", words({"A\t"})},
    {"x y\r\n", words({"x y"})},
    {"\"A, B\"\r\n", words({"A, B"})},
    {"\"A\" x\r\n", words({"A", "x"})},
    {"\"abc\r\ndef\r\n", words({"abc\r\ndef\r\n"})},
    {"\t\"a,b\"\r\n", words({"a", "b\""})},
    {"A\r\n\n", words({"A", ""})},
    {"A\0B\r\n"s, words({"AB"})},
    {"A\r\n\x1A", words({"A"})},
    {"\x1A" "A\r\n", words({})},
    {"A\x1A" "B\r\n", words({"A"})},
    {"A\r\n   ", failure(error::inputPastEndOfFile)},
    {"A\r\n  \x1A", failure(error::inputPastEndOfFile)},
    {"A, ", failure(error::inputPastEndOfFile)},
    {"A\r\nB  ", words({"A", "B"})},
    // Further cases of the same rules.
    {"A", words({"A"})},
    {"Bob*\r\nWolf.\r\nRusty@\r\n", words({"Bob*", "Wolf.", "Rusty@"})},
    {"\"\"\r\n", words({""})},
    {"\"  pad  \"\r\n", words({"  pad  "})},
    {"\"A\"  ,B\r\n", words({"A", "B"})},
    {"\"A\"\rB\r\n", words({"A", "B"})},
    {"\"A\0B\"\r\n"s, words({"AB"})},
    {"\"A\x1A" "B\"\r\n", words({"A"})},
    {"A\n\rB\r\n", words({"AB"})},
    {"A\n\n\n\rB\r\n", words({"AB"})},
    {"A\n\r\rB\r\n", words({"A", "B"})},
    {"A\r\x1A", words({"A"})},
    {" \x1A", failure(error::inputPastEndOfFile)},
    {"\xDC\xE9\x9A\r\n", words({"\xDC\xE9\x9A"})},
    {"a\"b\"c\r\n", words({"a\"b\"c"})},
    {"\t\"ab\r\n", words({"ab"})},
    {"\t \tA \t \r\n", words({"A \t"})},
    // A NUL is dropped inside an item, but where an item should begin it is a character that
    // begins one, as any byte but a space does.
    {"A\r\n\0"s, words({"A", ""})},
    {"\"A\"\0\r\n"s, words({"A", ""})},
    {"  \0"s, words({""})},
};

// Gives "w1", "w2" and so on, each ended by CR LF, so the last word spells the count. As the text
// ends with a line end, whatever a test appends begins a further item.
std::string numberedList(int count) {
    std::string content;
    for (int i = 1; i <= count; ++i) content += "w" + std::to_string(i) + "\r\n";
    return content;
}

// GoogleTest builds a new fixture for each test, so each starts with its own scratch folder, and a
// test that writes nothing has no list there.
class WordListFile : public ::testing::Test {
protected:
    // Calling this again within a test puts the new content in place of the old, which the loops
    // over cases depend on.
    void writeList(std::string_view content) const { scratch_.write("KELDO.DAT", content); }
    // Finds the list by folder, as a run without --list does, so the limit of maxWordCount words
    // applies. The open file is not handed back; tests that examine it call loadWordList
    // themselves.
    Outcome load() const { return loadOutcome(scratch_.path().string()); }

    ScratchDir scratch_;
};

// A row worth tracing is TAB, quote, a, comma, b, quote. Only spaces are skipped before an item,
// so the TAB begins an unquoted one and the comma splits it. Trimming then drops the TAB and the
// quote after it, giving a, while the second item keeps its closing quote: b".
TEST_F(WordListFile, LoadsEachFileContentAsItsWords) {
    for (const ListCase& c : fileContents) {
        SCOPED_TRACE("file content: " + escaped(c.content));
        writeList(c.content);
        EXPECT_EQ(load(), c.expected);
    }
}

// The limit of 32 766 is on the characters gathered, not on the word left after trimming. 32 760
// letters and 7 spaces make 32 767 and fail, though the word would fit. The opening quote takes
// one place, so a quoted word ends at 32 765. A NUL and an LF between two halves of 16 383 letters
// take none.
TEST_F(WordListFile, ItemOfTheLongestLengthLoadsAndOneMoreCharacterFails) {
    const struct {
        const char* what;
        std::string content;
        Outcome expected;
    } cases[] = {
        {"32 766 characters", std::string(32766, 'a') + "\r\nB\r\n", words({std::string(32766, 'a'), "B"})},
        {"32 767 characters", std::string(32767, 'a') + "\r\n", failure(error::illegalFunctionCall)},
        {"the opening quote counts", "\"" + std::string(32765, 'q') + "\"\r\n", words({std::string(32765, 'q')})},
        {"quote and 32 766", "\"" + std::string(32766, 'q') + "\"\r\n", failure(error::illegalFunctionCall)},
        {"trailing spaces count before trimming", std::string(32760, 'a') + std::string(7, ' ') + "\r\n",
         failure(error::illegalFunctionCall)},
        {"dropped bytes do not count", std::string(16383, 'a') + "\0\n"s + std::string(16383, 'a') + "\r\n",
         words({std::string(32766, 'a')})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeList(c.content);
        EXPECT_EQ(load(), c.expected);
    }
}

// Without --lf a lone LF is dropped and ends nothing, so the lines form one item of 40 000
// letters. 8191 lines give 32 764 characters; the 8192nd adds two more and its third letter goes
// over the limit.
TEST_F(WordListFile, LinesEndingInLineFeedAloneJoinIntoOneItemThatFailsWhenTooLong) {
    std::string content;
    for (int i = 0; i < 10000; ++i) content += "word\n";
    writeList(content);
    EXPECT_EQ(load(), failure(error::illegalFunctionCall));
}

TEST_F(WordListFile, ListOfManyMegabytesLoadsIntact) {
    std::string content;
    for (int i = 0; i < 200; ++i) {
        // Each word is at most 30 003 characters, below the item limit, and the whole comes to
        // about 6 MB. The letter repeats every 26 words, so the number at the end is what tells
        // word 1 from word 27.
        content += std::string(30000, static_cast<char>('A' + i % 26)) + std::to_string(i) + "\r\n";
    }
    writeList(content);
    OpenFile listFile;
    const WordList list = loadWordList(listFile, scratch_.path().string());
    ASSERT_EQ(list.count(), 200);
    for (int i = 1; i <= 200; ++i) {
        // Words are numbered from 1 and the content was built from 0, so word 27 is a run of A
        // followed by 26.
        const std::string expected = std::string(30000, static_cast<char>('A' + (i - 1) % 26)) + std::to_string(i - 1);
        // ASSERT stops at the first wrong word; EXPECT could print two strings of 30 000
        // characters for each of the 200.
        ASSERT_EQ(list.word(i), expected) << "word " << i;
    }
}

TEST_F(WordListFile, TakesTheLargestListAndRefusesOneWordMore) {
    writeList(numberedList(maxWordCount));
    OpenFile listFile;
    const WordList list = loadWordList(listFile, scratch_.path().string());
    ASSERT_EQ(list.count(), maxWordCount);
    EXPECT_EQ(list.word(1), "w1");
    EXPECT_EQ(list.word(8192), "w8192");
    EXPECT_EQ(list.word(maxWordCount), "w16383");

    // One word more, 16 384 in all, replaces the list that was just accepted.
    writeList(numberedList(maxWordCount + 1));
    EXPECT_EQ(load(), failure(error::subscriptOutOfRange));
}

TEST_F(WordListFile, CountIsRefusedOnlyAfterTheWholeFirstPass) {
    // An item past the limit that cannot be read still fails as that item: the count is judged
    // once the first pass has met the end.
    writeList(numberedList(maxWordCount + 1) + "   ");
    // The three spaces begin item 16 385, which meets the end before any character. A loader that
    // judged the count as items came in would report subscriptOutOfRange here instead.
    EXPECT_EQ(load(), failure(error::inputPastEndOfFile));
    // Far more items than a signed 16-bit count holds are still refused as too many.
    writeList(std::string(70000, ','));
    // Each comma ends an empty item, so this is 70 000 items. A count kept in 16 bits would wrap
    // to 70 000 - 65 536 = 4464, which is under the limit and would pass.
    EXPECT_EQ(load(), failure(error::subscriptOutOfRange));
}

TEST_F(WordListFile, MissingListIsFileNotFound) {
    EXPECT_EQ(load(), failure(error::fileNotFound));
    // A folder that does not exist gives the same error number as a folder without a list.
    EXPECT_EQ(loadOutcome((scratch_ / "no-such-folder").string()), failure(error::fileNotFound));
}

// Linux lets a directory be opened for reading and fails only when it is read, so an open that
// succeeds does not yet show that the name is a list.
TEST_F(WordListFile, DirectoryOfThatNameIsAccessError) {
    std::filesystem::create_directory(scratch_ / "KELDO.DAT");
    EXPECT_EQ(load(), failure(error::pathFileAccessError));
}

// Here the path goes through a plain file, which the system reports differently from a missing
// name. The result must be an access error and not File not found.
TEST_F(WordListFile, FolderThatIsAFileIsAccessError) {
    scratch_.write("plain", "A\r\n");
    EXPECT_EQ(loadOutcome((scratch_ / "plain").string()), failure(error::pathFileAccessError));
}

// Neither of these may be read when found by folder: /dev/zero has no end, and a blocking open of
// a FIFO without a writer waits for one. A fault here can therefore show as a test that hangs. A
// FIFO named explicitly is accepted, as a later test checks.
TEST_F(WordListFile, DeviceOrPipeOfThatNameIsAccessError) {
    std::filesystem::create_symlink("/dev/zero", scratch_ / "KELDO.DAT");
    EXPECT_EQ(load(), failure(error::pathFileAccessError));
    // mkfifo fails on a name that exists, even when it is a link, so the link has to go first.
    std::filesystem::remove(scratch_ / "KELDO.DAT");
    ASSERT_EQ(::mkfifo((scratch_ / "KELDO.DAT").c_str(), 0600), 0);
    EXPECT_EQ(load(), failure(error::pathFileAccessError));
}

// Runs `body` in a child process and gives its exit status. With `dropPrivileges` the child
// first becomes a user that cannot override file permissions (CI runs as root); 254 means the
// drop failed.
template <typename Body>
int inChild(bool dropPrivileges, Body body) {
    test::ChildProcess child = test::ChildProcess::fork();
    // The child leaves through _exit on both paths, so it neither returns into GoogleTest nor runs
    // the destructors of the fixture it has a copy of. An exit status carries 8 bits: what the
    // body returns must lie in 0 to 255 and, when privileges are dropped, must not be 254.
    if (child.inChild()) {
        if (dropPrivileges && ::geteuid() == 0) {
            const uid_t nobody = 65534;
            // The groups go before the user: once setuid has given up root, the process may no
            // longer change them.
            if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(254);
        }
        ::_exit(body());
    }
    // A safety limit: a child that does not end is killed, and the case fails.
    const std::optional<int> status = child.waitForExit(30'000);
    // No exit status can be -1, so a child that ran out of time matches no expected number.
    if (!status) return -1;
    // A child ended by a signal gives 128 plus the signal's number, as shells do: signal 11 gives
    // 139, which a failing case then shows.
    return WIFEXITED(*status) ? WEXITSTATUS(*status) : 128 + WTERMSIG(*status);
}

TEST_F(WordListFile, UnreadableListIsAccessError) {
    writeList("A\r\n");
    // The other user must be able to enter the scratch folder. Otherwise the error would come from
    // the folder and the test would pass without trying the file's own permissions.
    std::filesystem::permissions(scratch_.path(), std::filesystem::perms::all);
    std::filesystem::permissions(scratch_ / "KELDO.DAT", std::filesystem::perms::none);
    const std::string folder = scratch_.path().string();
    // The error number itself is the exit status, and 0 says that the list loaded.
    const int status = inChild(true, [&folder] {
        const Outcome outcome = loadOutcome(folder);
        return outcome.error ? *outcome.error : 0;
    });
    if (status == 254) GTEST_SKIP() << "cannot give up root privileges here";
    EXPECT_EQ(status, error::pathFileAccessError);
}

TEST_F(WordListFile, LowerCaseNameIsFoundWhenTheExactNameIsMissing) {
    scratch_.write("keldo.dat", "lower\r\n");
    // A name that merely begins like the list's must not count as another spelling of it: the
    // whole name is compared.
    scratch_.write("KELDO.DAT.BAK", "backup\r\n");
    EXPECT_EQ(load(), words({"lower"}));

    // Both spellings are present from here on, and the exact one must win.
    writeList("exact\r\n");
    EXPECT_EQ(load(), words({"exact"}));
}

// With two candidates and no exact name, a choice would rest on the order in which the folder is
// read. The two hold different words, so a loader that took one would show which.
TEST_F(WordListFile, SeveralCaseVariantsWithoutTheExactNameAreNotFound) {
    scratch_.write("keldo.dat", "lower\r\n");
    scratch_.write("Keldo.Dat", "mixed\r\n");
    EXPECT_EQ(load(), failure(error::fileNotFound));
}

TEST_F(WordListFile, ListFileStaysOpenAtItsEnd) {
    const std::string content = "Amber\r\nCaptain*\r\nWolf.\r\n";
    writeList(content);
    OpenFile listFile;
    const WordList list = loadWordList(listFile, scratch_.path().string());
    EXPECT_EQ(list.count(), 3);
    ASSERT_TRUE(listFile.isOpen());
    struct stat status {};
    ASSERT_EQ(::stat((scratch_ / "KELDO.DAT").c_str(), &status), 0);
    // Device and inode together identify a file, so this proves that the descriptor left open is
    // the list itself and not another file with the same content.
    EXPECT_EQ(listFile.identity(), (FileIdentity{status.st_dev, status.st_ino}));
    // Seeking by 0 from the current place reports the offset without moving it. The three lines
    // take 7 + 10 + 7 = 24 bytes, so the offset must be 24.
    EXPECT_EQ(::lseek(listFile.fd(), 0, SEEK_CUR), static_cast<off_t>(content.size()));
}

TEST_F(WordListFile, ListFileFoundByAnotherCaseIsTheOneKeptOpen) {
    scratch_.write("keldo.dat", "lower\r\n");
    OpenFile listFile;
    // The words are not needed; the call is made for the descriptor it leaves in listFile.
    loadWordList(listFile, scratch_.path().string());
    struct stat status {};
    ASSERT_EQ(::stat((scratch_ / "keldo.dat").c_str(), &status), 0);
    EXPECT_EQ(listFile.identity(), (FileIdentity{status.st_dev, status.st_ino}));
}

// What a load of a ListSource gave: the words or the error with its line, and how the words
// were read.
struct Loaded {
    Outcome outcome;
    // Empty after a load that succeeded.
    std::string detail;
    // After a failed load this and the fields below keep their defaults, so they say something
    // about the list only when the load succeeded.
    ListEncoding encoding = ListEncoding::cp437;
    bool ascii = false;
    std::int32_t count = 0;
    // Only loadInMemory fills the two class counts; loadSource leaves them 0.
    std::int32_t leads = 0;
    std::int32_t tails = 0;
};

Loaded loadSource(const ListSource& source) {
    Loaded loaded;
    try {
        OpenFile listFile;
        const WordList list = loadWordList(listFile, source);
        // The words of the largest lists are only counted.
        if (list.count() <= 100000) {
            // The words are copied into strings, because the list ends with this block. Above 100
            // 000 words the outcome stays empty and a test has only the count to go by.
            for (std::int32_t i = 1; i <= list.count(); ++i) loaded.outcome.words.emplace_back(list.word(i));
        }
        loaded.encoding = list.encoding();
        loaded.ascii = list.ascii();
        loaded.count = list.count();
    } catch (const RunError& error) {
        loaded.outcome = failure(error.number);
        loaded.detail = error.detail;
    } catch (const Refusal& refusal) {
        // Error number 0 marks a refusal, which has a message but no run error number. That keeps
        // it apart from a success, which has no error at all.
        loaded.outcome = failure(0);
        loaded.detail = refusal.message;
    }
    return loaded;
}

// The list named `file`, as --list names it; KELDO.DAT in `directory` when `file` is empty.
ListSource listAt(std::string directory, std::string file, EncodingChoice encoding = EncodingChoice::automatic,
                  bool lf = false) {
    ListSource source;
    source.directory = std::move(directory);
    // This decides more than the path: with an empty name the folder is searched for KELDO.DAT
    // under the limit of 16 383 words, while a named list has the larger limit.
    source.file = std::move(file);
    source.rules.lfEndsItems = lf;
    source.encoding = encoding;
    return source;
}

// The list `content` read through a pipe, as --list - reads standard input.
Loaded loadStream(std::string_view content, EncodingChoice encoding = EncodingChoice::automatic, bool lf = false) {
    // The feed has to live until loadSource returns, since the list is read from its descriptor.
    const StreamFeed feed(content);
    ListSource source = listAt(".", "-", encoding, lf);
    source.stream = feed.fd();
    return loadSource(source);
}

// A list that is not there is missing, and the line says where it was looked for; any other open
// that fails as File not found says what the open said, so that a loop of links or a name too
// long is not taken for a folder without a list.
TEST_F(WordListFile, AListThatCannotBeOpenedSaysWhyUnlessItIsMissing) {
    const std::filesystem::path folder = scratch_.path();
    // A folder whose path leaves no room for "/KELDO.DAT" within PATH_MAX (4096 with its NUL).
    std::filesystem::path deep = folder;
    while (deep.string().size() < 4086 - 201) deep /= std::string(200, 'd');
    // Makes the path exactly 4088 bytes. The loop leaves 3885 to 4085, so this last name has 202
    // to 2 letters and stays a valid file name. From a folder of 20 bytes, 20 steps of 201 give
    // 4040, and a slash with 47 letters gives 4088. The folder itself can still be created, but
    // the 10 bytes of "/KELDO.DAT" make 4098, over the limit.
    deep /= std::string(4088 - deep.string().size() - 1, 'e');
    ASSERT_EQ(deep.string().size(), 4088u);
    std::filesystem::create_directories(deep);
    const struct {
        const char* what;
        void (*make)(const std::filesystem::path& folder);
        std::filesystem::path directory;
        std::string detail;
    } cases[] = {
        {"missing", [](const std::filesystem::path&) {}, folder,
         "KELDO.DAT: no word list in " + std::filesystem::canonical(folder).string() + "; "},
        {"a link to nothing", [](const std::filesystem::path& f) { std::filesystem::create_symlink("gone", f / "KELDO.DAT"); },
         folder, "KELDO.DAT: No such file or directory"},
        {"a loop of links",
         [](const std::filesystem::path& f) {
             // KELDO.DAT leads to a link that leads to itself, so following it never reaches a
             // file.
             std::filesystem::create_symlink("loop", f / "KELDO.DAT");
             std::filesystem::create_symlink("loop", f / "loop");
         },
         folder, "KELDO.DAT: Too many levels of symbolic links"},
        {"a name too long", [](const std::filesystem::path&) {}, deep, "KELDO.DAT: File name too long"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the links of the case before. remove takes away the link and not its target, and
        // a name that is not there is no error.
        std::filesystem::remove(folder / "KELDO.DAT");
        std::filesystem::remove(folder / "loop");
        c.make(folder);
        const Loaded loaded = loadSource(listAt(c.directory.string(), {}));
        // The error number is the same in each case; only the detail tells the causes apart.
        EXPECT_EQ(loaded.outcome, failure(error::fileNotFound));
        // An expected line ending in "; " is only the beginning of the real one, whose advice
        // after it is not compared. The others must match in full.
        if (c.detail.ends_with("; ")) {
            EXPECT_TRUE(loaded.detail.starts_with(c.detail)) << loaded.detail;
        } else {
            EXPECT_EQ(loaded.detail, c.detail);
        }
    }
}

TEST_F(WordListFile, AStreamGivesTheWordsTheFileGives) {
    for (const ListCase& c : fileContents) {
        SCOPED_TRACE("content: " + escaped(c.content));
        EXPECT_EQ(loadStream(c.content).outcome, c.expected);
    }
    // Larger than any one read of a pipe and than the first room the bytes are read into.
    const std::string big = numberedList(6000) + "\"quoted, one\"\r\n" + numberedList(6000);
    // The text is 81 801 bytes, more than the 65 536 a Linux pipe holds by default, so it cannot
    // pass in one piece. Its 12 001 words stay under the limit of a list found by folder, so
    // load() can serve as the comparison.
    writeList(big);
    EXPECT_EQ(loadStream(big).outcome, load());
    EXPECT_EQ(loadStream(big, EncodingChoice::automatic, true).outcome,
              loadSource(listAt(scratch_.path().string(), {}, EncodingChoice::automatic, true)).outcome);
}

TEST_F(WordListFile, APipeOrAFifoNamedAsTheListIsReadOnce) {
    const std::string content = "Amber\r\nWolf.\r\n\"Iron, Storm\"\r\n";
    const StreamFeed fifo(scratch_ / "list.fifo", content);
    const Loaded fromFifo = loadSource(listAt(".", (scratch_ / "list.fifo").string()));
    EXPECT_EQ(fromFifo.outcome, words({"Amber", "Wolf.", "Iron, Storm"}));

    // Bytes taken from a pipe are gone, so the second way of naming it needs a feed of its own.
    const StreamFeed pipe(content);
    const Loaded fromFd = loadSource(listAt(".", "/dev/fd/" + std::to_string(pipe.fd())));
    EXPECT_EQ(fromFd.outcome, fromFifo.outcome);
}

TEST_F(WordListFile, TheStreamKeptOpenIsTheListsOwnDescriptor) {
    const StreamFeed feed("Amber\r\nWolf\r\n");
    OpenFile listFile;
    ListSource source = listAt(".", "-");
    source.stream = feed.fd();
    const WordList list = loadWordList(listFile, source);
    EXPECT_EQ(list.count(), 2);
    ASSERT_TRUE(listFile.isOpen());
    // A different number for the same pipe, as the identity below confirms: closing one descriptor
    // leaves the other usable.
    EXPECT_NE(listFile.fd(), feed.fd());
    struct stat kept {}, fed {};
    ASSERT_EQ(::fstat(listFile.fd(), &kept), 0);
    ASSERT_EQ(::fstat(feed.fd(), &fed), 0);
    EXPECT_EQ(listFile.identity(), (FileIdentity{fed.st_dev, fed.st_ino}));
}

std::string nameOf(ListEncoding encoding) { return std::string(encodingName(encoding)); }

// A byte order mark at the start of a list read as UTF-8 is no part of its first word; read as
// any other encoding its bytes are letters, and the first item is read as the rules read them.
TEST_F(WordListFile, AByteOrderMarkBelongsToNoWordOfAUtf8List) {
    // Whether these three bytes are a mark depends on how the whole list is read. With 82h after
    // caf the text is not valid UTF-8, so it is read as code page 437 and the mark becomes three
    // letters. The quote after them no longer begins the item, and the comma inside the quotes
    // splits it.
    const std::string mark = "\xEF\xBB\xBF";
    const struct {
        const char* what;
        std::string content;
        EncodingChoice choice;
        Outcome expected;
        ListEncoding encoding;
        // Judged without a mark that was dropped: delta and alpha after a mark are ASCII. A mark
        // behind a leading space belongs to the word, so that list is not.
        bool ascii;
    } cases[] = {
        {"ASCII after the mark", mark + "delta\r\nalpha\r\n", EncodingChoice::automatic, words({"delta", "alpha"}),
         ListEncoding::utf8, true},
        {"UTF-8 after the mark", mark + "Zo\xC3\xAB\r\n", EncodingChoice::automatic, words({"Zo\xC3\xAB"}),
         ListEncoding::utf8, false},
        {"quoted items after the mark", mark + "\"Amber\",\"Wolf\"\r\n", EncodingChoice::automatic,
         words({"Amber", "Wolf"}), ListEncoding::utf8, true},
        {"blanks after the mark", mark + "  Amber\r\n", EncodingChoice::automatic, words({"Amber"}), ListEncoding::utf8,
         true},
        {"the mark alone", mark, EncodingChoice::automatic, words({}), ListEncoding::utf8, true},
        {"UTF-8 chosen", mark + "delta\r\n", EncodingChoice::utf8, words({"delta"}), ListEncoding::utf8, true},
        {"code page 437 letters after the mark", mark + "\"caf\x82,x\"\r\n", EncodingChoice::automatic,
         words({mark + "\"caf\x82", "x\""}), ListEncoding::cp437, false},
        {"code page 437 chosen", mark + "\"a,b\"\r\n", EncodingChoice::cp437, words({mark + "\"a", "b\""}),
         ListEncoding::cp437, false},
        {"ISO 8859-1 chosen", mark + "a\r\n", EncodingChoice::latin1, words({"\xC3\xAF\xC2\xBB\xC2\xBF" "a"}),
         ListEncoding::latin1, false},
        {"a mark after the first byte", " " + mark + "a\r\n", EncodingChoice::automatic, words({mark + "a"}),
         ListEncoding::utf8, false},
        {"a mark cut short", "\xEF\xBB" "a\r\n", EncodingChoice::automatic, words({"\xEF\xBB" "a"}), ListEncoding::cp437,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ": " + escaped(c.content));
        writeList(c.content);
        const Loaded fromFile =
            loadSource(listAt(scratch_.path().string(), {}, c.choice));
        EXPECT_EQ(fromFile.outcome, c.expected);
        EXPECT_EQ(nameOf(fromFile.encoding), nameOf(c.encoding));
        EXPECT_EQ(fromFile.ascii, c.ascii);
        const Loaded fromStream = loadStream(c.content, c.choice);
        EXPECT_EQ(fromStream.outcome, c.expected) << "through a pipe";
        EXPECT_EQ(nameOf(fromStream.encoding), nameOf(c.encoding)) << "through a pipe";
    }
}

// The user names what the bytes are: each byte of ISO 8859-1 or code page 1252 is its character,
// held as UTF-8 as the system's own converter gives it; the bytes code page 1252 leaves undefined
// are the C1 controls of their values, as Windows reads them.
TEST_F(WordListFile, Latin1AndCp1252ListsAreHeldAsUtf8) {
    std::string content;
    // One line for each byte from 80h to FFh, so the word for a byte has the index byte - 80h in
    // the outcome.
    for (int byte = 0x80; byte <= 0xFF; ++byte) content += "x" + std::string(1, static_cast<char>(byte)) + "\r\n";
    writeList(content);
    // The name serves twice: as the character set given to iconv and as the name the loader must
    // report for the encoding.
    for (const auto& [choice, name] : {std::pair{EncodingChoice::latin1, "ISO-8859-1"}, std::pair{EncodingChoice::cp1252, "CP1252"}}) {
        SCOPED_TRACE(name);
        const Loaded loaded =
            loadSource(listAt(scratch_.path().string(), {}, choice));
        // ASSERT, because the loop below indexes the words without a further check.
        ASSERT_EQ(loaded.outcome.words.size(), 128u) << loaded.outcome;
        EXPECT_EQ(nameOf(loaded.encoding), name);
        EXPECT_FALSE(loaded.ascii);
        iconv_t converter = iconv_open("UTF-8", name);
        ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1));
        for (int byte = 0x80; byte <= 0xFF; ++byte) {
            char in[1] = {static_cast<char>(byte)};
            char out[8] = {};
            char* inAt = in;
            char* outAt = out;
            std::size_t inLeft = 1, outLeft = sizeof out;
            std::string expected = "x";
            if (iconv(converter, &inAt, &inLeft, &outAt, &outLeft) == static_cast<std::size_t>(-1)) {
                ASSERT_EQ(choice, EncodingChoice::cp1252) << "byte " << byte;
                EXPECT_TRUE(byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D) << byte;
                // The UTF-8 form of a C1 control is C2h followed by the byte itself: 81h becomes
                // C2 81.
                expected += {'\xC2', static_cast<char>(byte)};
            } else {
                // iconv lowers outLeft by what it wrote. For 80h in code page 1252 it writes E2 82
                // AC, leaving 5 of 8, so 3 bytes are appended.
                expected.append(out, sizeof out - outLeft);
            }
            EXPECT_EQ(loaded.outcome.words[static_cast<std::size_t>(byte - 0x80)], expected) << "byte " << byte;
        }
        iconv_close(converter);
    }
    // Markers stay what they were, and an ASCII list is ASCII still.
    writeList("caf\xE9*\r\nna\xEFve.\r\nAnn@\r\n");
    const Loaded marked =
        loadSource(listAt(scratch_.path().string(), {}, EncodingChoice::latin1));
    // Only the accented letter grows to two bytes, E9h to C3 A9; the marker remains the last byte
    // of its word.
    EXPECT_EQ(marked.outcome, words({"caf\xC3\xA9*", "na\xC3\xAFve.", "Ann@"}));
    writeList("Ann\r\nBob\r\n");
    const Loaded ascii =
        loadSource(listAt(scratch_.path().string(), {}, EncodingChoice::cp1252));
    EXPECT_TRUE(ascii.ascii);
    // The encoding chosen is reported even though no byte of the list depends on it.
    EXPECT_EQ(nameOf(ascii.encoding), "CP1252");
}

TEST_F(WordListFile, Utf8ChosenForAListThatIsNotIsRefusedWithTheWordAndByte) {
    writeList("Ann\r\nZo\x89\r\n");
    const Loaded loaded = loadSource(listAt(scratch_.path().string(), {}, EncodingChoice::utf8));
    EXPECT_EQ(loaded.outcome, failure(0)) << "refused";
    // In Zo and 89h the bad byte is the third: 89h can only continue a UTF-8 character, and o
    // begins none. Words and bytes are both counted from 1.
    EXPECT_EQ(loaded.detail, "KELDO.DAT: word 2 is not valid UTF-8 at its byte 3 (0x89); name its encoding with "
                             "--encoding=cp437, latin1 or cp1252");
    EXPECT_EQ(loadStream("Ann\r\nZo\x89\r\n", EncodingChoice::utf8).detail,
              "standard input: word 2 is not valid UTF-8 at its byte 3 (0x89); name its encoding with "
              "--encoding=cp437, latin1 or cp1252");
}

// A list named with --list holds as many words as the generator's draw reaches exactly: 2^24 - 1.
TEST_F(WordListFile, ANamedListHoldsUpToTheDrawsLimit) {
    writeList(numberedList(maxWordCount + 1));
    const Loaded plain = loadSource(listAt(scratch_.path().string(), {}));
    EXPECT_EQ(plain.outcome, failure(error::subscriptOutOfRange));
    EXPECT_EQ(plain.detail, "KELDO.DAT: 16384 words, more than the 16383 a list may hold; keldo --list KELDO.DAT reads "
                            "lists of up to 16 777 215 words");
    const Loaded named = loadSource(listAt(".", (scratch_ / "KELDO.DAT").string()));
    // ASSERT, so that back() below is not reached with an empty outcome. The same file was refused
    // just above; naming it is what raises the limit.
    ASSERT_EQ(named.count, maxWordCount + 1) << named.detail;
    EXPECT_EQ(named.outcome.words.back(), "w16384");

    // Empty items, each ended by its comma: the largest count, and one more.
    writeList(std::string(static_cast<std::size_t>(maxListWordCount), ','));
    // So many words are counted and not copied by loadSource, so the count is the field to
    // compare.
    EXPECT_EQ(loadSource(listAt(".", (scratch_ / "KELDO.DAT").string())).count, maxListWordCount);
    writeList(std::string(static_cast<std::size_t>(maxListWordCount) + 1, ','));
    const Loaded beyond = loadSource(listAt(".", (scratch_ / "KELDO.DAT").string()));
    EXPECT_EQ(beyond.outcome, failure(error::subscriptOutOfRange));
    // The error number is that of the smaller limit, but the advice differs, as naming the list
    // cannot help any more.
    EXPECT_EQ(beyond.detail, (scratch_ / "KELDO.DAT").string() +
                                 ": 16777216 words, more than the 16777215 a list may hold; split it, or take a part of it");
}

// The list named `file` as --list names it, its bytes already in memory (as the JavaScript
// module hands a list over), followed by the zero bytes the reader may read.
Loaded loadInMemory(std::string_view content, EncodingChoice encoding = EncodingChoice::automatic, bool lf = false) {
    Loaded loaded;
    try {
        std::string bytes(content);
        bytes.append(ItemReader::paddingSize, '\0');
        // The view ends before the padding. Counted as content, a zero byte after the last line
        // end would begin an item, and A with CR LF would gain an empty word. KELDO.DAT is only
        // the name for the messages here, and being named gives the list the larger limit.
        const WordList list = loadListBytes({bytes.data(), content.size()}, listAt(".", "KELDO.DAT", encoding, lf));
        for (std::int32_t i = 1; i <= list.count(); ++i) loaded.outcome.words.emplace_back(list.word(i));
        loaded.encoding = list.encoding();
        loaded.ascii = list.ascii();
        loaded.count = list.count();
        loaded.leads = list.classCounts().lead;
        loaded.tails = list.classCounts().tail;
    } catch (const RunError& error) {
        loaded.outcome = failure(error.number);
        loaded.detail = error.detail;
    } catch (const Refusal& refusal) {
        loaded.outcome = failure(0);
        loaded.detail = refusal.message;
    }
    return loaded;
}

TEST_F(WordListFile, AListInMemoryIsReadAsTheSameListThroughAStream) {
    for (const ListCase& c : fileContents) {
        SCOPED_TRACE("content: " + escaped(c.content));
        EXPECT_EQ(loadInMemory(c.content).outcome, c.expected);
    }
    const std::string mark = "\xEF\xBB\xBF";
    const std::string contents[] = {mark + "delta\r\nZo\xC3\xAB\r\n", mark + "\"caf\x82,x\"\r\n", "caf\xE9*\r\nna\xEFve.\r\n",
                                    "\x80\x81\x9F\xFF\r\n", "Amber\nWolf.\nIron\n"};
    for (const std::string& content : contents) {
        for (const EncodingChoice choice : {EncodingChoice::automatic, EncodingChoice::cp437, EncodingChoice::utf8,
                                            EncodingChoice::latin1, EncodingChoice::cp1252}) {
            for (const bool lf : {false, true}) {
                SCOPED_TRACE(escaped(content) + " as " + std::to_string(static_cast<int>(choice)) + (lf ? " with --lf" : ""));
                const Loaded inMemory = loadInMemory(content, choice, lf);
                const Loaded fromStream = loadStream(content, choice, lf);
                // The details are not compared, since one load names KELDO.DAT and the other
                // standard input. A list that is not UTF-8, read as UTF-8, must be refused both
                // ways.
                EXPECT_EQ(inMemory.outcome, fromStream.outcome);
                EXPECT_EQ(nameOf(inMemory.encoding), nameOf(fromStream.encoding));
                EXPECT_EQ(inMemory.ascii, fromStream.ascii);
            }
        }
    }
    // Named as --list names it: a list of more words than KELDO.DAT may hold, and its lines name it.
    EXPECT_EQ(loadInMemory(numberedList(maxWordCount + 1)).count, maxWordCount + 1);
    EXPECT_EQ(loadInMemory("Ann\r\n   ").detail,
              "KELDO.DAT: the file ends in blanks where a word should begin; delete the blanks after its last word");
    EXPECT_EQ(loadInMemory("Ann\r\nZo\x89\r\n", EncodingChoice::utf8).detail,
              "KELDO.DAT: word 2 is not valid UTF-8 at its byte 3 (0x89); name its encoding with "
              "--encoding=cp437, latin1 or cp1252");
}

// Words held in memory, each taken as it stands, are read as the same words would be as the
// items of a list: their encoding, their classes, the limits and the lines that name the list.
TEST_F(WordListFile, WordsInMemoryAreReadAsTheItemsOfAListAre) {
    const std::vector<std::vector<std::string>> wordSets = {
        {"Amber", "Captain*", "Silent.", "Rusty@", ""},
        {"Zo\xC3\xAB", "Bj\xC3\xB6rn*", "\xF0\x9F\xA6\x8A", "e\xCC\x81" "clair."},
        {"caf\xE9*", "na\xEFve.", "\x80\x81\x8D\x9F", "\xFF"},
        {"Smith, John", "  padded  ", "two\r\nlines", "\tTab"},
        {"\xEF\xBB\xBF" "Marked", "Plain"},
    };
    for (const std::vector<std::string>& words : wordSets) {
        // The same words as a list file: each quoted, so that it is one item as it stands.
        std::string content;
        // Quotes keep commas, outer spaces and line ends within the word. This holds while no word
        // contains a quote, a NUL or 1Ah. The quote also comes before the byte order mark of the
        // last set, so that the mark is not at the start of the list and stays in its word.
        for (const std::string& word : words) content += "\"" + word + "\"\r\n";
        // The views point into words, which outlives each list built from them.
        const std::vector<std::string_view> views(words.begin(), words.end());
        for (const EncodingChoice choice : {EncodingChoice::automatic, EncodingChoice::cp437, EncodingChoice::utf8,
                                            EncodingChoice::latin1, EncodingChoice::cp1252}) {
            SCOPED_TRACE(escaped(content) + " as " + std::to_string(static_cast<int>(choice)));
            const Loaded expected = loadInMemory(content, choice);
            Loaded given;
            try {
                const WordList list = wordListOf(views, listAt(".", "KELDO.DAT", choice));
                for (std::int32_t i = 1; i <= list.count(); ++i) given.outcome.words.emplace_back(list.word(i));
                EXPECT_EQ(nameOf(list.encoding()), nameOf(expected.encoding));
                EXPECT_EQ(list.ascii(), expected.ascii);
                // The class counts are compared inside the try, as there is no list to ask after a
                // refusal.
                EXPECT_EQ(list.classCounts().lead, expected.leads);
                EXPECT_EQ(list.classCounts().tail, expected.tails);
            } catch (const Refusal& refusal) {
                given.outcome = failure(0);
                given.detail = refusal.message;
            }
            // Compared after a refusal as well, so a set refused in only one of the two ways fails
            // here.
            EXPECT_EQ(given.outcome, expected.outcome);
            EXPECT_EQ(given.detail, expected.detail);
        }
    }
    const std::string longWord(static_cast<std::size_t>(maxItemLength) + 1, 'x');
    const std::vector<std::string_view> tooLong{"Amber", longWord};
    try {
        wordListOf(tooLong, listAt(".", "KELDO.DAT"));
        // Reached only when nothing was thrown; without it, taking the word would pass unnoticed.
        ADD_FAILURE() << "a word of 32 767 bytes was taken";
    } catch (const RunError& error) {
        EXPECT_EQ(error.number, error::illegalFunctionCall);
        EXPECT_EQ(error.detail, "KELDO.DAT: a word of more than 32 766 bytes");
    }
    const std::vector<std::string> many = [] {
        std::vector<std::string> words;
        // Counts from 0 up to and including maxWordCount, which makes 16 384 words: one more than
        // a list found by folder may hold.
        for (int i = 0; i <= maxWordCount; ++i) words.push_back("w" + std::to_string(i));
        return words;
    }();
    const std::vector<std::string_view> manyViews(many.begin(), many.end());
    EXPECT_EQ(wordListOf(manyViews, listAt(".", "KELDO.DAT")).count(), maxWordCount + 1);
}

// The program's sample list, looked for from the folder the program is in.
TEST(SampleListBesideTheProgram, IsInShareBesideTheBinFolderElseBesideTheProgram) {
    ScratchDir scratch;
    namespace fs = std::filesystem;
    const fs::path bin = scratch / "prefix/bin";
    fs::create_directories(bin);
    fs::create_directories(scratch / "prefix/share/keldo");
    EXPECT_EQ(sampleListBeside(bin.string()), "") << "none in either place";

    writeFile(bin / "KELDO.DAT", "beside\r\n");
    EXPECT_EQ(sampleListBeside(bin.string()), fs::canonical(bin / "KELDO.DAT").string());

    // An installed or unpacked program's: share/keldo/ beside bin/, named without the "..".
    writeFile(scratch / "prefix/share/keldo/KELDO.DAT", "installed\r\n");
    // The copy beside the program is still there, so this also shows that the share folder comes
    // first. The scratch path is made canonical because the folder for temporary files may itself
    // be reached through a link.
    EXPECT_EQ(sampleListBeside(bin.string()), (fs::canonical(scratch.path()) / "prefix/share/keldo/KELDO.DAT").string());

    // A build folder's link is named by the file it leads to, in the source tree.
    const fs::path build = scratch / "build";
    fs::create_directory(build);
    writeFile(scratch / "source.dat", "source\r\n");
    fs::create_symlink(scratch / "source.dat", build / "KELDO.DAT");
    EXPECT_EQ(sampleListBeside(build.string()), fs::canonical(scratch / "source.dat").string());

    // Only a regular file: not a folder of that name, nor a link that leads nowhere.
    const fs::path other = scratch / "other/bin";
    // Creates KELDO.DAT itself as a folder, along with the folders above it.
    fs::create_directories(other / "KELDO.DAT");
    EXPECT_EQ(sampleListBeside(other.string()), "");
    fs::create_directories(scratch / "dangling/bin");
    fs::create_symlink(scratch / "nothing", scratch / "dangling/bin/KELDO.DAT");
    EXPECT_EQ(sampleListBeside((scratch / "dangling/bin").string()), "");
}

TEST(SampleWordList, LoadsOneWordPerCrLfLineWithEveryMarkerInUse) {
    const std::string folder = std::string(KELDO_SOURCE_DIR) + "/data";
    const std::string content = readFile(folder + "/KELDO.DAT");
    OpenFile listFile;
    const WordList list = loadWordList(listFile, folder);

    int lines = 0;
    // Counts the LFs and requires a CR before each, so that lines is the number of CR LF pairs.
    // With the check that the text ends in one, no part is left uncounted.
    for (std::size_t at = content.find('\n'); at != std::string::npos; at = content.find('\n', at + 1)) {
        ASSERT_TRUE(at > 0 && content[at - 1] == '\r') << "a line end without CR before byte " << at;
        ++lines;
    }
    ASSERT_TRUE(content.ends_with("\r\n"));
    EXPECT_EQ(list.count(), lines);
    EXPECT_GE(list.count(), 200);

    int leads = 0, tails = 0, excluded = 0;
    for (int i = 1; i <= list.count(); ++i) {
        const std::string_view word = list.word(i);
        SCOPED_TRACE("word " + std::to_string(i) + ": [" + escaped(word) + "]");
        // Has to come before the calls of back(), which need a word that is not empty.
        ASSERT_FALSE(word.empty());
        // Rules out the characters that could make one line more or less than one word. A byte
        // from 80h fails whether char is signed or not: it is either negative, and so below a
        // space, or above 127.
        for (const char c : word) ASSERT_TRUE(c > ' ' && c < 127 && c != ',' && c != '"');
        leads += word.back() == '*';
        tails += word.back() == '.';
        excluded += word.back() == '@';
    }
    EXPECT_GT(leads, 0);
    EXPECT_GT(tails, 0);
    EXPECT_GT(excluded, 0);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool underAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The test stands in an #if of its own because a compiler without __has_feature could not parse it
// within one condition, even behind defined().
constexpr bool underAddressSanitizer = true;
#else
constexpr bool underAddressSanitizer = false;
#endif
#else
constexpr bool underAddressSanitizer = false;
#endif

TEST_F(WordListFile, WordsBeyondTheMemoryLeftAreOutOfStringSpace) {
    if (underAddressSanitizer) GTEST_SKIP() << "the sanitizer's shadow memory needs an unlimited address space";
    // 24 MB of words against an address space that has 8 MB left.
    std::string content;
    const std::string line = std::string(32000, 'w') + "\r\n";
    // 750 words of 32 000 letters: few enough and short enough for the other limits, so that only
    // memory can run out.
    for (int i = 0; i < 750; ++i) content += line;
    writeList(content);
    const std::string folder = scratch_.path().string();
    // Runs in a child because the limit covers the whole process, and its hard part cannot be
    // raised again without privileges.
    const int status = inChild(false, [&folder] {
        long pages = 0;
        if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
            // The first number in statm is the size of the address space in pages. When it cannot
            // be read, pages is 0 and the test is skipped.
            if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
            std::fclose(statm);
        }
        if (pages == 0) return 253;
        // What the process already uses plus 8 388 608 bytes. A fixed limit could lie below the
        // present size and make unrelated allocations fail.
        const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (8 << 20);
        const rlimit space{limit, limit};
        if (::setrlimit(RLIMIT_AS, &space) != 0) return 253;
        const Outcome outcome = loadOutcome(folder);
        return outcome.error ? *outcome.error : 0;
    });
    if (status == 253) GTEST_SKIP() << "cannot limit the address space here";
    EXPECT_EQ(status, error::outOfStringSpace);
}

}  // namespace
}  // namespace keldo::test
