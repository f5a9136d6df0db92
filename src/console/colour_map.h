// The screen's colour bytes as terminal colours. DOS numbers its colours blue-first (1 blue, 4 red,
// 6 brown), curses red-first (1 red, 4 blue, 3 yellow): the two tables differ in place.
#pragma once

#include <cstdint>
#include <vector>

namespace keldo {

// What the terminal offers, from the most to the least faithful rendering.
enum class ColourDepth {
    palette256,  // the CGA colours themselves, as fixed xterm-256 indices
    sixteen,     // curses colours 0-15: bright foregrounds as colours 8-15
    eight,       // curses colours 0-7: bright foregrounds by bold
    none,        // no colour (a monochrome terminal, or NO_COLOR): video attributes only
};

// The depth to draw with on a terminal of `colours` colours and `pairs` colour pairs.
ColourDepth colourDepthFor(bool hasColours, int colours, int pairs);

// The curses colour number of DOS colour 0-7.
int cursesColour(int dosColour);
// The xterm-256 index nearest to DOS colour 0-15 in the CGA palette.
int xtermIndex(int dosColour);

// The video attributes a terminal has (terminfo's rev, bold, smul, blink).
struct VideoAttributes {
    bool reverse = true;
    bool bold = true;
    bool underline = true;
    bool blink = true;
};

// How one colour byte is drawn: a colour pair and attributes. Pair 0 is the terminal's default
// pair, whose colours are declared by `defaultPairColours`.
//
// Without colours the screens' bands are told apart by the attributes `offered`: a red background
// (the bars, a sent slot's letter) in reverse video, a cyan one (the title, the key help) in bold,
// each falling back to underline, or to the attribute the other left, where the terminal lacks it;
// every other background (the blue page) is drawn plain. The blink bit blinks where it can.
struct CellLook {
    int pair = 0;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    bool underline = false;
};
CellLook cellLook(std::uint8_t colourByte, ColourDepth depth, VideoAttributes offered = {});

// A colour pair to define (init_pair) before drawing.
struct PairColours {
    int pair;
    int foreground;
    int background;
};
std::vector<PairColours> colourPairs(ColourDepth depth);
// The colours pair 0 stands for (assume_default_colors), so that it too is a DOS combination.
PairColours defaultPairColours(ColourDepth depth);

}  // namespace keldo
