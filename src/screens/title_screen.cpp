#include "screens/title_screen.h"

#include <array>
#include <string>

#include "console/text_console.h"
#include "screens/selection_page.h"

namespace keldo {

namespace {

// Colours of the title screen.
using colour::black, colour::cyan, colour::red, colour::yellow;

// The banner: KELDO three rows high, each letter in a band of five columns with a blank column
// between bands. '#' is a full block, '^' an upper half block, '_' a lower half block.
constexpr std::array<std::string_view, 3> bannerRows{
    "# _#^ #^^^^ #     #^^^_ _^^^_",
    "###   #^^^  #     #   # #   #",
    "# ^#_ #____ #____ #___^ ^___^",
};

constexpr std::uint8_t fullBlock = 219;
constexpr std::uint8_t lowerHalfBlock = 220;
constexpr std::uint8_t upperHalfBlock = 223;

// Two blanks, then the row of the letters: each glyph one item, each run of blanks items of at
// most three blanks.
void paintBannerRow(TextConsole& console, std::string_view row) {
    console.printText("  ");
    std::size_t i = 0;
    while (i < row.size()) {
        if (row[i] == ' ') {
            std::size_t run = 1;
            while (run < 3 && i + run < row.size() && row[i + run] == ' ') ++run;
            console.printText(std::string(run, ' '));
            i += run;
            continue;
        }
        const std::uint8_t glyph = row[i] == '#' ? fullBlock : row[i] == '^' ? upperHalfBlock : lowerHalfBlock;
        console.printText(std::string(1, static_cast<char>(glyph)));
        ++i;
    }
}

}  // namespace

void paintTitleScreen(TextConsole& console, std::int32_t wordCount, std::string_view outputFileName,
                      std::string_view listName) {
    console.setColours(black, cyan);
    console.clearScreen();
    console.setColours(yellow, cyan);
    console.printLine("");

    paintBannerRow(console, bannerRows[0]);
    console.setColours(black, cyan);
    console.printLine("  Random Alias Generator, by Jorv & Tobb");

    console.setColours(yellow, cyan);
    paintBannerRow(console, bannerRows[1]);
    console.setColours(red, cyan);
    console.printText("  There are");
    console.printInteger(wordCount);
    // The count item starts in column 43 and is its digits between two blanks; the line after it,
    // "words in the ", the name and " file.", must end by column 80.
    const std::size_t countLength = std::to_string(wordCount).size();
    const std::size_t room = 80 - (43 + countLength + 2) + 1 - (13 + 6);
    console.printLine("words in the " + std::string(console.leadingCells(listName, room)) + " file.");

    console.setColours(yellow, cyan);
    paintBannerRow(console, bannerRows[2]);
    console.setColours(red, cyan);
    console.printText("  Output is being written to ");
    console.printLine(outputFileName);

    console.printLine("");
    console.setColours(black, cyan);
    console.printLine("");
    console.printLine("");

    // The red bar under the title: row 5 is left full, cursor in column 81.
    console.moveCursor(5);
    console.setColours(barColours.foreground, barColours.background);
    console.printText(std::string(screenColumns, ' '));

    // From the full row, the first line end lands on row 22 and the second on row 23.
    console.moveCursor(21);
    console.setColours(black, cyan);
    console.printLine("");
    console.printLine("");
    console.printLine("   PRESS <A-P> to send selection to file, <Z> to send all selections to file,");
    console.printText("                 <Esc> to exit, or any other key for more selections.");

    console.setViewport(pageTopRow, pageBottomRow);
    console.setColours(aliasColours.foreground, aliasColours.background);
    console.clearViewport();
}

}  // namespace keldo
