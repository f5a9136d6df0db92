// Which encoding a list's bytes give, and where a list first leaves UTF-8.
#include "wordlist/list_encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/run_error.h"
#include "wordlist/word_list.h"
#include "support/hex_bytes.h"

namespace keldo {
namespace {

using namespace std::string_literals;

// One row of the table: some bytes, the encoding they should be guessed as, and where UTF-8 first
// fails in them. An empty last field does not imply UTF-8: plain ASCII has no bad byte either and
// is still expected as CP437.
struct GuessCase {
    const char* name;
    std::string bytes;
    TextEncoding encoding;
    // Counted from zero and, for a broken sequence, the place of its lead rather than of the byte
    // that breaks it: in E6h 9Dh 41h the 41h is wrong, yet the expected value is 0.
    std::optional<std::size_t> firstBadByte;
};

const char* nameOf(TextEncoding encoding) { return encoding == TextEncoding::utf8 ? "UTF-8" : "CP437"; }

TEST(ListEncoding, GuessTable) {
    constexpr auto cp437 = TextEncoding::cp437;
    constexpr auto utf8 = TextEncoding::utf8;
    // A literal is broken in two where a hex digit follows an escape: \x7F and B written together
    // would be read as the one escape \x7FB.
    const GuessCase cases[] = {
        {"empty", "", cp437, {}},
        {"ASCII only", "Bob*\r\nLee.\r\nAnn\r\n", cp437, {}},
        {"ASCII with every control byte", "A\x01\x07\x1B\x7F" "B", cp437, {}},
        {"CP437 e acute (82h)", "caf\x82*\r\n", cp437, 3},
        {"CP437 box line (C4h C4h)", "\xC4\xC4\xC4", cp437, 0},
        {"CP437 letters that look like a UTF-8 lead (C3h then ASCII)", "Z\xC3t", cp437, 1},
        {"UTF-8 two bytes (e acute)", "caf\xC3\xA9*\r\n", utf8, {}},
        {"UTF-8 two bytes (o diaeresis)", "Zo\xC3\xAB", utf8, {}},
        {"UTF-8 three bytes (CJK)", "\xE6\x9D\xB1\xE4\xBA\xAC", utf8, {}},
        {"UTF-8 three bytes (box drawing)", "\xE2\x94\x80", utf8, {}},
        {"UTF-8 four bytes (emoji)", "\xF0\x9F\x98\x80", utf8, {}},
        {"UTF-8 highest character 10FFFFh", "\xF4\x8F\xBF\xBF", utf8, {}},
        {"overlong two bytes (C0h AFh for '/')", "a\xC0\xAF", cp437, 1},
        {"overlong C1h", "\xC1\x81", cp437, 0},
        {"overlong three bytes (E0h 80h AFh)", "\xE0\x80\xAF", cp437, 0},
        {"overlong four bytes (F0h 80h 80h AFh)", "\xF0\x80\x80\xAF", cp437, 0},
        {"beyond 10FFFFh (F4h 90h)", "\xF4\x90\x80\x80", cp437, 0},
        {"F5h lead", "\xF5\x80\x80\x80", cp437, 0},
        {"lone continuation byte", "ab\x80", cp437, 2},
        {"continuation after a whole character", "\xC3\xA9\xA9", cp437, 2},
        {"surrogate D800h (EDh A0h 80h)", "\xED\xA0\x80", cp437, 0},
        {"surrogate DFFFh (EDh BFh BFh)", "x\xED\xBF\xBF", cp437, 1},
        {"last before surrogates D7FFh", "\xED\x9F\xBF", utf8, {}},
        {"sequence cut short by the end", "caf\xC3", cp437, 3},
        {"sequence cut short by ASCII", "\xE6\x9D" "A", cp437, 0},
        {"valid character then a CP437 letter", "\xC3\xA9 caf\x82", cp437, 6},
        {"byte order mark, then ASCII", "\xEF\xBB\xBF" "Bob*\r\nLee.\r\n", utf8, {}},
        {"byte order mark, then UTF-8", "\xEF\xBB\xBF" "Zo\xC3\xAB", utf8, {}},
        {"byte order mark, then a CP437 letter", "\xEF\xBB\xBF" "caf\x82", cp437, 6},
    };
    for (const GuessCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + hex(c.bytes));
        // The names are C strings, so EXPECT_STREQ is needed to compare their characters;
        // EXPECT_EQ would compare addresses.
        EXPECT_STREQ(nameOf(guessEncoding(c.bytes)), nameOf(c.encoding));
        EXPECT_EQ(scanUtf8(c.bytes).firstBadByte, c.firstBadByte);
    }
}

TEST(ListEncoding, TheWordsOfAListDecideAsAWhole) {
    const WordList ascii = WordList::fromWords({"Bob*", "Lee."});
    EXPECT_EQ(ascii.encoding(), ListEncoding::cp437);
    EXPECT_TRUE(ascii.ascii());
    EXPECT_FALSE(firstBadUtf8Byte(ascii));

    // One UTF-8 word among ASCII ones makes the list UTF-8.
    const WordList accented = WordList::fromWords({"Bob*", "Zo\xC3\xAB", "Lee."});
    EXPECT_EQ(accented.encoding(), ListEncoding::utf8);
    EXPECT_FALSE(accented.ascii());

    // One CP437 letter anywhere keeps the whole list CP437, and says where it is.
    const WordList mixed = WordList::fromWords({"Zo\xC3\xAB", "Lee.", "caf\x82*"});
    EXPECT_EQ(mixed.encoding(), ListEncoding::cp437);
    EXPECT_FALSE(mixed.ascii());
    const auto bad = firstBadUtf8Byte(mixed);
    ASSERT_TRUE(bad);
    // Both numbers count from one, unlike the offset of scanUtf8: 82h follows three letters, so a
    // scan of that word alone gives 3 and the place reported here is 4.
    EXPECT_EQ(bad->word, 3);
    EXPECT_EQ(bad->byte, 4u);
    EXPECT_EQ(bad->value, 0x82);

    // A character split between two words is no character.
    const WordList split = WordList::fromWords({"caf\xC3", "\xA9"});
    // Joined, C3h A9h would be é. Word 1 ends after C3h, so its sequence is cut short there, and
    // the place given is byte 4 of word 1, not the A9h of word 2.
    EXPECT_EQ(split.encoding(), ListEncoding::cp437);
    ASSERT_TRUE(firstBadUtf8Byte(split));
    EXPECT_EQ(firstBadUtf8Byte(split)->word, 1);
    EXPECT_EQ(firstBadUtf8Byte(split)->byte, 4u);

    // With no words there is no byte beyond ASCII, so an empty list gets CP437 just as an ASCII
    // one does.
    EXPECT_EQ(WordList::fromWords({}).encoding(), ListEncoding::cp437);
}

// The tally over stretches of words agrees with the scan of each word, at every place a bad or a
// multi-byte character can stand against the sixteen-byte steps of the ASCII runs.
TEST(ListEncoding, TheTallyOfAStretchIsTheScanOfItsWords) {
    const std::string pieces[] = {"\xC3\xA9", "\x82", "\xE6\x9D", "\xF0\x9F\x98\x80", "\xED\xA0\x80"};
    for (const std::string& piece : pieces) {
        // The longest piece has four bytes, so from 69 it reaches 72 of the last index 79: replace
        // never lengthens the text, and at least seven ASCII letters follow the piece.
        for (std::size_t at = 0; at < 70; ++at) {
            std::string bytes(80, 'a');
            bytes.replace(at, piece.size(), piece);
            Utf8Tally tally;
            // The cut at 40 makes two words. With a two-byte character at 39, C3h ends the first
            // and A9h begins the second, so neither is valid, and the tally must not join them
            // across its two calls.
            tally.add(bytes.substr(0, 40));
            tally.add(bytes.substr(40));
            const bool whole = !scanUtf8(bytes.substr(0, 40)).firstBadByte && !scanUtf8(bytes.substr(40)).firstBadByte;
            SCOPED_TRACE(hex(piece) + " at " + std::to_string(at));
            EXPECT_EQ(tally.valid(), whole);
            EXPECT_EQ(tally.ascii(), false);
        }
    }
    Utf8Tally ascii;
    // Six steps of sixteen bytes and four bytes over, so a run that does not end on a step is
    // covered too.
    ascii.add(std::string(100, 'x'));
    EXPECT_TRUE(ascii.valid());
    EXPECT_TRUE(ascii.ascii());
}

TEST(ListEncoding, NamesAsTheFiguresShowThem) {
    EXPECT_EQ(encodingName(ListEncoding::utf8), "UTF-8");
    EXPECT_EQ(encodingName(ListEncoding::cp437), "CP437");
    EXPECT_EQ(encodingName(ListEncoding::latin1), "ISO-8859-1");
    EXPECT_EQ(encodingName(ListEncoding::cp1252), "CP1252");
}

}  // namespace
}  // namespace keldo
