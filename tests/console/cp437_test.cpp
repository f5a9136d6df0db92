// The code page 437 glyph table: what every code shows as with and without Unicode, and the way
// back from a typed character to its code.
#include "console/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <clocale>
#include <cstring>
#include <cwchar>
#include <set>

namespace keldo {
namespace {

// The system's own converter is an independent account of the codes 128-255.
char32_t systemGlyph(unsigned char code) {
    // Naming the byte order in UTF-32LE keeps a byte order mark out of the output, so one
    // character fills exactly the four bytes of `out`.
    iconv_t converter = iconv_open("UTF-32LE", "CP437");
    if (converter == reinterpret_cast<iconv_t>(-1)) return 0;
    char in = static_cast<char>(code);
    unsigned char out[4] = {};
    // iconv moves these pointers and lowers the counts as it converts, so it gets variables of its
    // own to change.
    char* inAt = &in;
    char* outAt = reinterpret_cast<char*>(out);
    std::size_t inLeft = 1, outLeft = sizeof out;
    std::size_t converted = iconv(converter, &inAt, &inLeft, &outAt, &outLeft);
    // Closed before the result is looked at, so that a failed conversion releases the converter
    // too.
    iconv_close(converter);
    if (converted == static_cast<std::size_t>(-1)) return 0;
    // Put together byte by byte, so the host's own byte order does not matter: code 0xDB gives 88
    // 25 00 00, that is 0x88 | 0x25 << 8 = 0x2588, the full block.
    return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
}

TEST(Cp437Glyphs, UpperHalfAgreesWithTheSystemConverter) {
    // No code of the upper half stands for U+0000, so a 0 here can only mean that the conversion
    // failed.
    if (systemGlyph(0x80) == 0) GTEST_SKIP() << "no CP437 converter on this system";
    // An int, because an 8-bit counter would wrap from 255 to 0 and never end the loop; it also
    // makes the trace print a number, not a character.
    for (int code = 128; code <= 255; ++code) {
        SCOPED_TRACE(code);
        EXPECT_EQ(cp437Glyph(static_cast<std::uint8_t>(code)), systemGlyph(static_cast<unsigned char>(code)));
    }
}

TEST(Cp437Glyphs, ControlCodesShowTheirPictures) {
    struct Case {
        int code;
        char32_t glyph;
    };
    const Case cases[] = {
        {0, U' '},  {1, U'☺'},  {2, U'☻'},  {3, U'♥'},  {7, U'•'},  {8, U'◘'},  {9, U'○'},
        {10, U'◙'}, {13, U'♪'}, {15, U'☼'}, {16, U'►'}, {19, U'‼'}, {20, U'¶'}, {21, U'§'},
        {24, U'↑'}, {26, U'→'}, {27, U'←'}, {28, U'∟'}, {31, U'▼'}, {127, U'⌂'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(cp437Glyph(static_cast<std::uint8_t>(c.code)), c.glyph);
    }
    // Stops at 126 because 127 has a picture of its own, checked in the table above.
    for (int code = 32; code <= 126; ++code) EXPECT_EQ(cp437Glyph(static_cast<std::uint8_t>(code)), char32_t(code));
}

// No code may reach a terminal as a control character or as anything wider than one column.
TEST(Cp437Glyphs, EveryGlyphIsOnePrintableColumnAndDistinct) {
    // Copied into a string, since the next setlocale call may overwrite the text that this one
    // points to.
    const std::string before = std::setlocale(LC_CTYPE, nullptr);
    // wcwidth goes by LC_CTYPE, and in the plain C locale it could refuse the glyphs beyond ASCII.
    // If this call fails the locale is unchanged, so leaving here needs no restoring.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    std::set<char32_t> seen;
    for (int code = 0; code <= 255; ++code) {
        SCOPED_TRACE(code);
        char32_t glyph = cp437Glyph(static_cast<std::uint8_t>(code));
        EXPECT_FALSE(glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0));
        EXPECT_EQ(::wcwidth(static_cast<wchar_t>(glyph)), 1);
        // Code 0 is left out because it shows the same space as code 32. Code 255 can stay in: its
        // glyph is the no-break space U+00A0, a different character.
        if (code > 0) {
            EXPECT_TRUE(seen.insert(glyph).second) << "twice";
        }
    }
    std::setlocale(LC_CTYPE, before.c_str());
}

TEST(Cp437Glyphs, TypedCharactersFindTheirUpperCodes) {
    for (int code = 128; code <= 255; ++code) {
        // The round trip works only while no two upper codes share a glyph: 130 gives é, and é
        // must give 130 again.
        EXPECT_EQ(cp437CodeOf(cp437Glyph(static_cast<std::uint8_t>(code))), code);
    }
    // The pictures of the control codes are not typed keys, and ASCII is not looked up here.
    EXPECT_EQ(cp437CodeOf(U'☺'), -1);
    // This is the picture of 127, just below the range that is looked up.
    EXPECT_EQ(cp437CodeOf(U'⌂'), -1);
    EXPECT_EQ(cp437CodeOf(U'a'), -1);
    EXPECT_EQ(cp437CodeOf(U'€'), -1);
    EXPECT_EQ(cp437CodeOf(U'ő'), -1);
}

TEST(Cp437NarrowGlyphs, AsciiLinesAndBlocksOrAQuestionMark) {
    struct Case {
        int code;
        char ascii;
        LineGlyph line;
    };
    // Single and double lines fold into one shape, as 179 and 186 both give `vertical`, and so do
    // the shades 177 and 178. Code 254 has no such shape and stays a question mark.
    const Case cases[] = {
        {'A', 'A', LineGlyph::none},         {' ', ' ', LineGlyph::none},
        {'~', '~', LineGlyph::none},         {0, ' ', LineGlyph::none},
        {255, ' ', LineGlyph::none},         {1, '?', LineGlyph::none},
        {127, '?', LineGlyph::none},         {130, '?', LineGlyph::none},
        {224, '?', LineGlyph::none},         {254, '?', LineGlyph::none},
        {176, '?', LineGlyph::board},        {177, '?', LineGlyph::checkerBoard},
        {178, '?', LineGlyph::checkerBoard}, {179, '?', LineGlyph::vertical},
        {186, '?', LineGlyph::vertical},     {196, '?', LineGlyph::horizontal},
        {205, '?', LineGlyph::horizontal},   {218, '?', LineGlyph::upperLeft},
        {201, '?', LineGlyph::upperLeft},    {191, '?', LineGlyph::upperRight},
        {187, '?', LineGlyph::upperRight},   {192, '?', LineGlyph::lowerLeft},
        {200, '?', LineGlyph::lowerLeft},    {217, '?', LineGlyph::lowerRight},
        {188, '?', LineGlyph::lowerRight},   {195, '?', LineGlyph::teeLeft},
        {204, '?', LineGlyph::teeLeft},      {180, '?', LineGlyph::teeRight},
        {185, '?', LineGlyph::teeRight},     {194, '?', LineGlyph::teeTop},
        {203, '?', LineGlyph::teeTop},       {193, '?', LineGlyph::teeBottom},
        {202, '?', LineGlyph::teeBottom},    {197, '?', LineGlyph::cross},
        {206, '?', LineGlyph::cross},        {219, '?', LineGlyph::block},
        {220, '?', LineGlyph::scanLine9},    {223, '?', LineGlyph::scanLine1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        NarrowGlyph glyph = cp437NarrowGlyph(static_cast<std::uint8_t>(c.code));
        EXPECT_EQ(glyph.line, c.line);
        // With a line shape, `ascii` is not compared, so the '?' in those rows of the table
        // demands nothing.
        if (c.line == LineGlyph::none) {
            EXPECT_EQ(glyph.ascii, c.ascii);
        }
    }
}

// Plain text keeps a word's bytes, but never one that a terminal downstream acts on: C0 and DEL
// nowhere, C1 not on a terminal (a file keeps them, as CP437 letters).
TEST(PlainTextBytes, ControlBytesBecomeQuestionMarks) {
    struct Case {
        int code;
        bool toTerminal;
        int shown;
    };
    // The cases sit on the edges of the ranges: 0x7e and 0x7f, then 0x80 and 0x9f with both
    // destinations, then 0xa0, the first byte past C1, which a terminal gets unchanged.
    const Case cases[] = {
        {'A', true, 'A'},   {' ', false, ' '},  {0x01, false, '?'}, {0x1b, true, '?'},  {0x1f, false, '?'},
        {0x7f, false, '?'}, {0x7e, true, 0x7e}, {0x80, false, 0x80}, {0x80, true, '?'}, {0x9f, true, '?'},
        {0x9f, false, 0x9f}, {0xa0, true, 0xa0}, {0xff, true, 0xff},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << (c.toTerminal ? " to a terminal" : " to a file"));
        // Compared as unsigned, because 0xa0 held in a signed char would be -96 and not match the
        // table's 160.
        EXPECT_EQ(static_cast<unsigned char>(plainTextByte(static_cast<std::uint8_t>(c.code), c.toTerminal)), c.shown);
    }
}

}  // namespace
}  // namespace keldo
