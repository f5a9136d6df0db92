#include "screens/title_screen.h"

#include <algorithm>
#include <array>
#include <string>

#include "console/text_console.h"
#include "console/utf8_text.h"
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

// The columns of the output file's name: 61 to 80, after its label.
constexpr std::size_t outputNameCells = 20;

// What marks where a name is shortened: "…" (U+2026, one cell, written in UTF-8 whatever the
// line's reading) where the terminal shows Unicode, else "...".
struct Mark {
    std::string_view text;
    std::size_t cells;
    bool utf8;
};
constexpr Mark ellipsis{"\xE2\x80\xA6", 1, true};
constexpr Mark threeDots{"...", 3, false};

// Text measured as it is read: code page 437 one byte a cell, UTF-8 by characters, each with its
// marks.
struct Reading {
    TextEncoding encoding;

    std::size_t cells(std::string_view text) const {
        return encoding == TextEncoding::utf8 ? cellCount(text) : text.size();
    }

    // The longest start of `text` that takes at most `most` cells.
    std::string_view leading(std::string_view text, std::size_t most) const {
        return encoding == TextEncoding::utf8 ? leadingCells(text, most) : text.substr(0, most);
    }

    // The longest end of `text` that takes at most `most` cells.
    std::string_view trailing(std::string_view text, std::size_t most) const {
        if (encoding != TextEncoding::utf8) return text.substr(text.size() - std::min(most, text.size()));
        std::size_t left = cellCount(text);
        std::size_t at = 0;
        while (at < text.size() && left > most) {
            const Utf8Step dropped = nextUtf8Step(text.substr(at));
            left -= dropped.width;
            at += dropped.length;
            // A character's marks go with it.
            while (at < text.size()) {
                const Utf8Step next = nextUtf8Step(text.substr(at));
                if (next.kind != Utf8Step::Kind::character || next.width != 0) break;
                at += next.length;
            }
        }
        return text.substr(at);
    }
};

// A name as it is shown: whole (`marked` false: `start` alone), or its start, the mark and its end.
struct ShortenedName {
    std::string_view start;
    bool marked = false;
    std::string_view end;
};

// `name` cut in the middle to `most` cells around a mark of `markCells`: its start and its end in
// halves of what the mark leaves, the end widened to the name's extension where that leaves the
// start a cell.
ShortenedName cutInTheMiddle(std::string_view name, std::size_t most, std::size_t markCells, const Reading& reading) {
    const std::size_t room = most - markCells;
    std::size_t endCells = room / 2;
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && dot > 0) {
        const std::size_t extensionCells = reading.cells(name.substr(dot));
        if (extensionCells < room) endCells = std::max(endCells, extensionCells);
    }
    return {reading.leading(name, room - endCells), true, reading.trailing(name, endCells)};
}

// A name in at most `most` cells (see paintTitleScreen), a mark of `markCells` where it is
// shortened.
ShortenedName shortenedName(std::string_view name, std::size_t most, std::size_t markCells, const Reading& reading) {
    if (reading.cells(name) <= most) return {name, false, {}};
    const std::size_t slash = name.rfind('/');
    if (slash == std::string_view::npos || slash + 1 == name.size()) {
        return cutInTheMiddle(name, most, markCells, reading);
    }
    const std::string_view tail = name.substr(slash);
    if (reading.cells(tail) + markCells <= most) {
        return {reading.leading(name.substr(0, slash), most - markCells - reading.cells(tail)), true, tail};
    }
    const std::string_view last = tail.substr(1);
    if (reading.cells(last) + markCells <= most) return {{}, true, last};
    return cutInTheMiddle(last, most, markCells, reading);
}

// Prints `name` in at most `most` cells in the console's reading, shortened around `mark`.
void printShortened(TextConsole& console, std::string_view name, std::size_t most, const Mark& mark) {
    const ShortenedName shown = shortenedName(name, most, mark.cells, Reading{console.textEncoding()});
    console.printText(shown.start);
    if (!shown.marked) return;
    const TextEncoding reading = console.textEncoding();
    if (mark.utf8) console.setTextEncoding(TextEncoding::utf8);
    console.printText(mark.text);
    console.setTextEncoding(reading);
    console.printText(shown.end);
}

}  // namespace

void paintTitleScreen(TextConsole& console, std::int32_t wordCount, std::string_view outputFileName,
                      std::string_view listName, NameShownOn shownOn) {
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
    const bool unicode = shownOn == NameShownOn::unicodeTerminal;
    const Mark& mark = unicode ? ellipsis : threeDots;
    console.printText("words in the ");
    printShortened(console, listName, room, mark);
    console.printLine(" file.");

    console.setColours(yellow, cyan);
    paintBannerRow(console, bannerRows[2]);
    console.setColours(red, cyan);
    console.printText("  Output is being written to ");
    // The name alone is read as its terminal shows it; the list's reading comes back after it.
    const TextEncoding listEncoding = console.textEncoding();
    if (unicode) console.setTextEncoding(TextEncoding::utf8);
    printShortened(console, outputFileName, outputNameCells, mark);
    console.printLine("");
    console.setTextEncoding(listEncoding);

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
