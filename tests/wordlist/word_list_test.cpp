#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "wordlist/list_file.h"
#include "wordlist/outcome.h"
#include "wordlist/word_list.h"

namespace keldo::test {
namespace {

using namespace std::string_literals;

struct ListCase {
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

class WordListFile : public ::testing::Test {
protected:
    void writeList(std::string_view content) const { scratch_.write("KELDO.DAT", content); }
    Outcome load() const { return loadOutcome(scratch_.path().string()); }

    ScratchDir scratch_;
};

TEST_F(WordListFile, LoadsEachFileContentAsItsWords) {
    for (const ListCase& c : fileContents) {
        SCOPED_TRACE("file content: " + escaped(c.content));
        writeList(c.content);
        EXPECT_EQ(load(), c.expected);
    }
}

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

TEST_F(WordListFile, LinesEndingInLineFeedAloneJoinIntoOneItemThatFailsWhenTooLong) {
    std::string content;
    for (int i = 0; i < 10000; ++i) content += "word\n";
    writeList(content);
    EXPECT_EQ(load(), failure(error::illegalFunctionCall));
}

TEST_F(WordListFile, ListOfManyMegabytesLoadsIntact) {
    std::string content;
    for (int i = 0; i < 200; ++i) {
        content += std::string(30000, static_cast<char>('A' + i % 26)) + std::to_string(i) + "\r\n";
    }
    writeList(content);
    OpenFile listFile;
    const WordList list = loadWordList(listFile, scratch_.path().string());
    ASSERT_EQ(list.count(), 200);
    for (int i = 1; i <= 200; ++i) {
        const std::string expected = std::string(30000, static_cast<char>('A' + (i - 1) % 26)) + std::to_string(i - 1);
        ASSERT_EQ(list.word(i), expected) << "word " << i;
    }
}

std::string numberedList(int count) {
    std::string content;
    for (int i = 1; i <= count; ++i) content += "w" + std::to_string(i) + "\r\n";
    return content;
}

TEST_F(WordListFile, TakesTheLargestListAndRefusesOneWordMore) {
    writeList(numberedList(maxWordCount));
    OpenFile listFile;
    const WordList list = loadWordList(listFile, scratch_.path().string());
    ASSERT_EQ(list.count(), maxWordCount);
    EXPECT_EQ(list.word(1), "w1");
    EXPECT_EQ(list.word(8192), "w8192");
    EXPECT_EQ(list.word(maxWordCount), "w16383");

    writeList(numberedList(maxWordCount + 1));
    EXPECT_EQ(load(), failure(error::subscriptOutOfRange));
}

TEST_F(WordListFile, CountIsRefusedOnlyAfterTheWholeFirstPass) {
    // An item past the limit that cannot be read still fails as that item: the count is judged
    // once the first pass has met the end.
    writeList(numberedList(maxWordCount + 1) + "   ");
    EXPECT_EQ(load(), failure(error::inputPastEndOfFile));
    // Far more items than a signed 16-bit count holds are still refused as too many.
    writeList(std::string(70000, ','));
    EXPECT_EQ(load(), failure(error::subscriptOutOfRange));
}

TEST_F(WordListFile, MissingListIsFileNotFound) {
    EXPECT_EQ(load(), failure(error::fileNotFound));
    EXPECT_EQ(loadOutcome((scratch_ / "no-such-folder").string()), failure(error::fileNotFound));
}

TEST_F(WordListFile, DirectoryOfThatNameIsAccessError) {
    std::filesystem::create_directory(scratch_ / "KELDO.DAT");
    EXPECT_EQ(load(), failure(error::pathFileAccessError));
}

TEST_F(WordListFile, FolderThatIsAFileIsAccessError) {
    scratch_.write("plain", "A\r\n");
    EXPECT_EQ(loadOutcome((scratch_ / "plain").string()), failure(error::pathFileAccessError));
}

TEST_F(WordListFile, DeviceOrPipeOfThatNameIsAccessError) {
    std::filesystem::create_symlink("/dev/zero", scratch_ / "KELDO.DAT");
    EXPECT_EQ(load(), failure(error::pathFileAccessError));
    std::filesystem::remove(scratch_ / "KELDO.DAT");
    ASSERT_EQ(::mkfifo((scratch_ / "KELDO.DAT").c_str(), 0600), 0);
    EXPECT_EQ(load(), failure(error::pathFileAccessError));
}

// Runs `body` in a child process and gives its exit status. With `dropPrivileges` the child
// first becomes a user that cannot override file permissions (CI runs as root); 254 means the
// drop failed.
template <typename Body>
int inChild(bool dropPrivileges, Body body) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (dropPrivileges && ::geteuid() == 0) {
            const uid_t nobody = 65534;
            if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(254);
        }
        ::_exit(body());
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(WordListFile, UnreadableListIsAccessError) {
    writeList("A\r\n");
    std::filesystem::permissions(scratch_.path(), std::filesystem::perms::all);
    std::filesystem::permissions(scratch_ / "KELDO.DAT", std::filesystem::perms::none);
    const std::string folder = scratch_.path().string();
    const int status = inChild(true, [&folder] {
        const Outcome outcome = loadOutcome(folder);
        return outcome.error ? *outcome.error : 0;
    });
    if (status == 254) GTEST_SKIP() << "cannot give up root privileges here";
    EXPECT_EQ(status, error::pathFileAccessError);
}

TEST_F(WordListFile, LowerCaseNameIsFoundWhenTheExactNameIsMissing) {
    scratch_.write("keldo.dat", "lower\r\n");
    scratch_.write("KELDO.DAT.BAK", "backup\r\n");
    EXPECT_EQ(load(), words({"lower"}));

    writeList("exact\r\n");
    EXPECT_EQ(load(), words({"exact"}));
}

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
    EXPECT_EQ(listFile.identity(), (FileIdentity{status.st_dev, status.st_ino}));
    EXPECT_EQ(::lseek(listFile.fd(), 0, SEEK_CUR), static_cast<off_t>(content.size()));
}

TEST_F(WordListFile, ListFileFoundByAnotherCaseIsTheOneKeptOpen) {
    scratch_.write("keldo.dat", "lower\r\n");
    OpenFile listFile;
    loadWordList(listFile, scratch_.path().string());
    struct stat status {};
    ASSERT_EQ(::stat((scratch_ / "keldo.dat").c_str(), &status), 0);
    EXPECT_EQ(listFile.identity(), (FileIdentity{status.st_dev, status.st_ino}));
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
    EXPECT_EQ(sampleListBeside(bin.string()), (fs::canonical(scratch.path()) / "prefix/share/keldo/KELDO.DAT").string());

    // A build folder's link is named by the file it leads to, in the source tree.
    const fs::path build = scratch / "build";
    fs::create_directory(build);
    writeFile(scratch / "source.dat", "source\r\n");
    fs::create_symlink(scratch / "source.dat", build / "KELDO.DAT");
    EXPECT_EQ(sampleListBeside(build.string()), fs::canonical(scratch / "source.dat").string());

    // Only a regular file: not a folder of that name, nor a link that leads nowhere.
    const fs::path other = scratch / "other/bin";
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
        ASSERT_FALSE(word.empty());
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
    for (int i = 0; i < 750; ++i) content += line;
    writeList(content);
    const std::string folder = scratch_.path().string();
    const int status = inChild(false, [&folder] {
        long pages = 0;
        if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
            std::fclose(statm);
        }
        if (pages == 0) return 253;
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
