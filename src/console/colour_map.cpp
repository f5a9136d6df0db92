#include "console/colour_map.h"

#include <cstddef>
#include <cstdint>

namespace keldo {

namespace {

// DOS 0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 light grey onto curses
// 0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white.
constexpr int cursesColours[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The CGA palette (0000AA blue, AA5500 brown, 555555 dark grey, 5555FF light blue ...) as the
// nearest colours of the xterm-256 cube and grey ramp: the terminal's own palette of 16, which
// the user's theme may have changed, is never used.
constexpr int xtermIndices[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};

// Pairs for 16 foregrounds on 8 backgrounds, from pair 1 on.
int widePair(int foreground, int background) { return 1 + background * 16 + foreground; }

// Pairs for 8 foregrounds on 8 backgrounds fill all 64 pairs of an 8-colour terminal: light grey
// on black, the start-up colours, is pair 0, and black on black takes its number.
int narrowPair(int foreground, int background) {
    int pair = background * 8 + foreground;
    if (pair == 7) return 0;
    if (pair == 0) return 7;
    return pair;
}

enum class Attribute : std::uint8_t { none, reverse, bold, underline };

bool offers(VideoAttributes offered, Attribute attribute) {
    switch (attribute) {
    case Attribute::reverse: return offered.reverse;
    case Attribute::bold: return offered.bold;
    case Attribute::underline: return offered.underline;
    case Attribute::none: break;
    }
    return false;
}

// The first attribute of `preferred` that the terminal offers and `taken` is not.
template <std::size_t n>
Attribute firstOffered(VideoAttributes offered, const Attribute (&preferred)[n], Attribute taken) {
    for (const Attribute attribute : preferred) {
        if (attribute != taken && offers(offered, attribute)) return attribute;
    }
    return Attribute::none;
}

void apply(CellLook& look, Attribute attribute) {
    look.reverse = look.reverse || attribute == Attribute::reverse;
    look.bold = look.bold || attribute == Attribute::bold;
    look.underline = look.underline || attribute == Attribute::underline;
}

constexpr int redBackground = 4;
constexpr int cyanBackground = 3;

}  // namespace

ColourDepth colourDepthFor(bool hasColours, int colours, int pairs) {
    if (!hasColours) return ColourDepth::none;
    if (colours >= 256 && pairs > 128) return ColourDepth::palette256;
    if (colours >= 16 && pairs > 128) return ColourDepth::sixteen;
    if (colours >= 8 && pairs >= 64) return ColourDepth::eight;
    return ColourDepth::none;
}

int cursesColour(int dosColour) { return cursesColours[dosColour & 7]; }

int xtermIndex(int dosColour) { return xtermIndices[dosColour & 15]; }

CellLook cellLook(std::uint8_t colourByte, ColourDepth depth, VideoAttributes offered) {
    const int foreground = colourByte & 15;
    const int background = (colourByte >> 4) & 7;
    CellLook look;
    look.blink = (colourByte & 0x80) != 0;
    switch (depth) {
    case ColourDepth::palette256:
    case ColourDepth::sixteen:
        look.pair = widePair(foreground, background);
        break;
    case ColourDepth::eight:
        look.pair = narrowPair(foreground & 7, background);
        look.bold = foreground >= 8;
        break;
    case ColourDepth::none: {
        look.blink = look.blink && offered.blink;
        const Attribute mark =
            firstOffered(offered, {Attribute::reverse, Attribute::underline, Attribute::bold}, Attribute::none);
        if (background == redBackground) apply(look, mark);
        if (background == cyanBackground) {
            apply(look, firstOffered(offered, {Attribute::bold, Attribute::underline, Attribute::reverse}, mark));
        }
        break;
    }
    }
    return look;
}

std::vector<PairColours> colourPairs(ColourDepth depth) {
    std::vector<PairColours> pairs;
    switch (depth) {
    case ColourDepth::palette256:
        for (int background = 0; background < 8; ++background) {
            for (int foreground = 0; foreground < 16; ++foreground) {
                pairs.push_back({widePair(foreground, background), xtermIndex(foreground), xtermIndex(background)});
            }
        }
        break;
    case ColourDepth::sixteen:
        for (int background = 0; background < 8; ++background) {
            for (int foreground = 0; foreground < 16; ++foreground) {
                pairs.push_back({widePair(foreground, background),
                                 cursesColour(foreground) + (foreground >= 8 ? 8 : 0), cursesColour(background)});
            }
        }
        break;
    case ColourDepth::eight:
        for (int background = 0; background < 8; ++background) {
            for (int foreground = 0; foreground < 8; ++foreground) {
                int pair = narrowPair(foreground, background);
                if (pair != 0) pairs.push_back({pair, cursesColour(foreground), cursesColour(background)});
            }
        }
        break;
    case ColourDepth::none:
        break;
    }
    return pairs;
}

PairColours defaultPairColours(ColourDepth depth) {
    if (depth == ColourDepth::eight) return {0, cursesColour(7), cursesColour(0)};
    return {0, -1, -1};
}

}  // namespace keldo
