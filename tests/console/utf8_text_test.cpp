// How the bytes of a UTF-8 item fall into characters and cells, checked against the terminal
// emulator the tests read screens through and against the C library's widths, which curses uses.
#include "console/utf8_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <wchar.h>
#include <string>

#include "support/pty_terminal.h"
#include "support/hex_bytes.h"

namespace keldo {
namespace {

struct StepCase {
    const char* name;
    std::string bytes;
    Utf8Step::Kind kind;
    int length;
    char32_t character;  // the byte's value for a byte step
    int width;
};

TEST(Utf8Steps, EachLeadGivesACharacterOrOneByte) {
    using K = Utf8Step::Kind;
    const StepCase cases[] = {
        {"ASCII letter", "a\xC3\xA9", K::byte, 1, U'a', 1},
        {"ASCII control byte", "\x07", K::byte, 1, 7, 1},
        {"two bytes", "\xC3\xA9t", K::character, 2, U'é', 1},
        {"three bytes, wide", "\xE6\x9D\xB1", K::character, 3, U'東', 2},
        {"four bytes, emoji", "\xF0\x9F\x98\x80", K::character, 4, U'😀', 2},
        {"combining acute", "\xCC\x81", K::character, 2, U'\u0301', 0},
        {"zero-width joiner", "\xE2\x80\x8D", K::character, 3, U'\u200D', 0},
        {"C1 control 85h as two bytes", "\xC2\x85", K::character, 2, U'\uFFFD', 1},
        {"right-to-left override", "\xE2\x80\xAE", K::character, 3, U'\uFFFD', 1},
        {"line separator", "\xE2\x80\xA8", K::character, 3, U'\uFFFD', 1},
        {"CP437 e acute", "\x82t", K::byte, 1, 0x82, 1},
        {"overlong", "\xC0\xAF", K::byte, 1, 0xC0, 1},
        {"lone continuation", "\xA9", K::byte, 1, 0xA9, 1},
        {"surrogate", "\xED\xA0\x80", K::byte, 1, 0xED, 1},
        {"cut short", "\xE6\x9D", K::byte, 1, 0xE6, 1},
        {"beyond 10FFFFh", "\xF4\x90\x80\x80", K::byte, 1, 0xF4, 1},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + hex(c.bytes));
        const Utf8Step step = nextUtf8Step(c.bytes);
        EXPECT_EQ(step.kind, c.kind);
        EXPECT_EQ(step.length, c.length);
        EXPECT_EQ(step.kind == K::byte ? char32_t(step.byte) : step.character, c.character);
        EXPECT_EQ(step.width, c.width);
    }
}

TEST(Utf8Steps, ItemsCountCellsNotBytes) {
    struct Case {
        const char* bytes;
        std::size_t cells;
    } const cases[] = {
        {"", 0},
        {"Bob", 3},
        {"caf\xC3\xA9", 4},                          // é: two bytes, one cell
        {"e\xCC\x81t\xCC\x81\xCC\x81", 2},            // marks join the letter before them
        {"\xE6\x9D\xB1\xE4\xBA\xAC", 4},              // two wide characters
        {"\xF0\x9F\x98\x80!", 3},
        {"\xCC\x81" "a", 1},                          // a mark with nothing before it takes no cell
        {"caf\x82", 4},                               // bytes that are no character: one cell each
        {"\xE6\x9D", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.bytes));
        EXPECT_EQ(cellCount(c.bytes), c.cells);
    }
}

// Every character the screen tests use, and a sample of each kind: our table, libvterm and the C
// library must all give the same width, or the presenter and the emulator would place later
// cells differently from the model.
TEST(Utf8Widths, AgreeWithTheEmulatorAndTheCLibrary) {
    const std::string before = std::setlocale(LC_CTYPE, nullptr);
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    const char32_t characters[] = {
        U'é', U'ë', U'ñ', U'Ø', U'ß', U'Ł', U'Ж', U'Ω', U'€', U'─', U'█',          // one cell
        U'東', U'京', U'中', U'ア', U'한', U'Ａ', U'\u3000',                        // wide
        U'😀', U'🚀', U'🌍', U'⚡', U'⭐', U'🀄',                                    // emoji
        U'\u0301', U'\u0308', U'\u0327', U'\u20DD', U'\u200D', U'\uFE0F', U'\u0E31',  // join
    };
    for (char32_t character : characters) {
        std::string text;
        appendUtf8(text, character);
        SCOPED_TRACE(hex(text));
        const int ours = cellWidth(character);
        EXPECT_EQ(::wcwidth(static_cast<wchar_t>(character)), ours);
        // After a letter, so that a combining character has something to join.
        EXPECT_EQ(test::emulatorColumns("a" + text), 1 + ours);
    }
    std::setlocale(LC_CTYPE, before.c_str());
}

TEST(Utf8Steps, AStartOfSoManyCellsKeepsWholeCharactersAndTheirMarks) {
    struct Case {
        const char* bytes;
        std::size_t cells;
        const char* start;
    } const cases[] = {
        {"KELDO.DAT", 5, "KELDO"},
        {"W\xC3\xB6rter", 2, "W\xC3\xB6"},
        {"\xE6\x9D\xB1\xE4\xBA\xAC", 3, "\xE6\x9D\xB1"},       // the second wide one would need a fourth
        {"Jose\xCC\x81!", 4, "Jose\xCC\x81"},                     // the mark stays with its letter
        {"caf\x82", 10, "caf\x82"},
        {"\xF0\x9F\x98\x80", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.bytes));
        EXPECT_EQ(leadingCells(c.bytes, c.cells), c.start);
    }
}

TEST(Utf8Text, AppendsEachLengthOfEncoding) {
    std::string text;
    for (char32_t character : {U'A', U'é', U'東', U'😀'}) appendUtf8(text, character);
    EXPECT_EQ(text, "A\xC3\xA9\xE6\x9D\xB1\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace keldo
