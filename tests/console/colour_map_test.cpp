// Colour bytes as terminal colours: the CGA palette on 256-colour terminals, the swapped colour
// numbers of curses, and colour pairs that fit what each kind of terminal has.
#include "console/colour_map.h"

#include <gtest/gtest.h>

#include <set>

namespace keldo {
namespace {

struct Rgb {
    int red, green, blue;
};

constexpr Rgb cgaPalette[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// xterm's colours 16-255: a 6 x 6 x 6 cube, then 24 greys.
Rgb xtermColour(int index) {
    if (index >= 232) {
        int grey = 8 + 10 * (index - 232);
        return {grey, grey, grey};
    }
    static constexpr int levels[6] = {0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};
    int cube = index - 16;
    return {levels[cube / 36], levels[cube / 6 % 6], levels[cube % 6]};
}

int distance(Rgb a, Rgb b) {
    return (a.red - b.red) * (a.red - b.red) + (a.green - b.green) * (a.green - b.green) +
           (a.blue - b.blue) * (a.blue - b.blue);
}

TEST(ColourMap, EachCgaColourIsTheNearestFixedXtermColour) {
    for (int colour = 0; colour < 16; ++colour) {
        SCOPED_TRACE(colour);
        int nearest = 16;
        for (int index = 17; index < 256; ++index) {
            if (distance(xtermColour(index), cgaPalette[colour]) < distance(xtermColour(nearest), cgaPalette[colour])) {
                nearest = index;
            }
        }
        EXPECT_EQ(xtermIndex(colour), nearest);
    }
}

TEST(ColourMap, DosNumbersBecomeCursesNumbers) {
    // curses: 0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white.
    const int expected[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int colour = 0; colour < 8; ++colour) EXPECT_EQ(cursesColour(colour), expected[colour]) << colour;
}

TEST(ColourMap, DepthFollowsColoursAndPairs) {
    struct Case {
        bool hasColours;
        int colours, pairs;
        ColourDepth depth;
    };
    const Case cases[] = {
        {true, 256, 65536, ColourDepth::palette256}, {true, 256, 129, ColourDepth::palette256},
        {true, 256, 64, ColourDepth::eight},         {true, 16, 256, ColourDepth::sixteen},
        {true, 8, 64, ColourDepth::eight},           {true, 8, 32, ColourDepth::none},
        {false, 256, 65536, ColourDepth::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.colours << " colours, " << c.pairs << " pairs");
        EXPECT_EQ(colourDepthFor(c.hasColours, c.colours, c.pairs), c.depth);
    }
}

// For every colour byte: a pair that is defined (or pair 0, whose colours are declared), the
// right colours in it, bold for bright foregrounds only where colours alone cannot show them.
TEST(ColourMap, EveryColourByteGetsItsColoursInADefinedPair) {
    struct Case {
        ColourDepth depth;
        int pairLimit;
    };
    const Case cases[] = {{ColourDepth::palette256, 129}, {ColourDepth::sixteen, 129}, {ColourDepth::eight, 64}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.depth));
        std::vector<PairColours> defined = colourPairs(c.depth);
        std::vector<const PairColours*> byNumber(static_cast<std::size_t>(c.pairLimit), nullptr);
        for (const PairColours& pair : defined) {
            ASSERT_GT(pair.pair, 0);
            ASSERT_LT(pair.pair, c.pairLimit);
            ASSERT_EQ(byNumber[static_cast<std::size_t>(pair.pair)], nullptr) << "pair " << pair.pair << " twice";
            byNumber[static_cast<std::size_t>(pair.pair)] = &pair;
        }
        PairColours zero = defaultPairColours(c.depth);
        for (int byte = 0; byte < 256; ++byte) {
            SCOPED_TRACE(byte);
            const int foreground = byte & 15;
            const int background = (byte >> 4) & 7;
            CellLook look = cellLook(static_cast<std::uint8_t>(byte), c.depth);
            const PairColours* pair = look.pair == 0 ? &zero : byNumber.at(static_cast<std::size_t>(look.pair));
            ASSERT_NE(pair, nullptr);
            EXPECT_EQ(look.blink, (byte & 0x80) != 0);
            EXPECT_FALSE(look.reverse);
            switch (c.depth) {
            case ColourDepth::palette256:
                EXPECT_EQ(pair->foreground, xtermIndex(foreground));
                EXPECT_EQ(pair->background, xtermIndex(background));
                EXPECT_FALSE(look.bold);
                break;
            case ColourDepth::sixteen:
                EXPECT_EQ(pair->foreground, cursesColour(foreground) + (foreground >= 8 ? 8 : 0));
                EXPECT_EQ(pair->background, cursesColour(background));
                EXPECT_FALSE(look.bold);
                break;
            default:
                EXPECT_EQ(pair->foreground, cursesColour(foreground & 7));
                EXPECT_EQ(pair->background, cursesColour(background));
                EXPECT_EQ(look.bold, foreground >= 8);
                break;
            }
        }
    }
}

// Without colours the red bands (the bars, a sent slot's letter) and the cyan ones (the title, the
// key help) take two different attributes of those the terminal has; the blue page stays plain.
TEST(ColourMap, WithoutColoursTheBandsTakeTheAttributesTheTerminalHas) {
    struct Look {
        bool reverse, bold, underline, blink;
    };
    struct Case {
        const char* offered;  // r reverse, b bold, u underline, k blink
        std::uint8_t colour;
        Look look;
    };
    const Case cases[] = {
        {"rbuk", 0x40, {true, false, false, false}},   // the bars, black on red
        {"rbuk", 0x4F, {true, false, false, false}},   // a sent slot's letter, bright white on red
        {"rbuk", 0x30, {false, true, false, false}},   // the title's text, black on cyan
        {"rbuk", 0x3E, {false, true, false, false}},   // the banner, yellow on cyan
        {"rbuk", 0x34, {false, true, false, false}},   // the count and the file, red on cyan
        {"rbuk", 0x1F, {false, false, false, false}},  // the page, bright white on blue
        {"rbuk", 0x0F, {false, false, false, false}},  // the end, bright white on black
        {"rbuk", 0x07, {false, false, false, false}},  // the start, light grey on black
        {"rbuk", 0xC0, {true, false, false, true}},    // the blink bit
        {"rbu", 0xC0, {true, false, false, false}},    // where nothing blinks
        {"bu", 0x40, {false, false, true, false}},
        {"bu", 0x30, {false, true, false, false}},
        {"b", 0x40, {false, true, false, false}},
        {"b", 0x30, {false, false, false, false}},
        {"ru", 0x40, {true, false, false, false}},
        {"ru", 0x30, {false, false, true, false}},
        {"r", 0x30, {false, false, false, false}},
        {"u", 0x40, {false, false, true, false}},
        {"", 0x40, {false, false, false, false}},
        {"", 0x30, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        const std::string_view offered = c.offered;
        const VideoAttributes attributes{.reverse = offered.find('r') != std::string_view::npos,
                                         .bold = offered.find('b') != std::string_view::npos,
                                         .underline = offered.find('u') != std::string_view::npos,
                                         .blink = offered.find('k') != std::string_view::npos};
        const CellLook look = cellLook(c.colour, ColourDepth::none, attributes);
        SCOPED_TRACE(testing::Message() << "offered \"" << c.offered << "\", colour byte " << std::hex << int(c.colour));
        EXPECT_EQ(look.reverse, c.look.reverse);
        EXPECT_EQ(look.bold, c.look.bold);
        EXPECT_EQ(look.underline, c.look.underline);
        EXPECT_EQ(look.blink, c.look.blink);
        EXPECT_EQ(look.pair, 0);
    }
    EXPECT_TRUE(colourPairs(ColourDepth::none).empty());
}

}  // namespace
}  // namespace keldo
