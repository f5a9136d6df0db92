/*
 * Drives a ConsoleModel in memory through its print, colour, viewport and cursor calls, then
 * compares the cells, the cursor and the printed text with written-out expectations. Many tests
 * run a table of cases with a fresh model for each one, so no case sees the cursor or colours an
 * earlier one left. The tests of wrapping, fitting and control codes mostly start from one shared
 * helper that clears a viewport of rows 6 to 22, which makes the viewport's edges differ from the
 * screen's. The last test goes further: a TextConsole prints through a plain text presenter into a
 * scratch file, and the file's bytes are checked.
 */
#include <fcntl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/open_file.h"
#include "base/run_error.h"
#include "console/console_model.h"
#include "console/linux/plain_text_presenter.h"
#include "console/linux/terminal_modes.h"
#include "console/text_console.h"
#include "support/scratch_dir.h"

namespace keldo {
namespace {

// The text of columns first..last of a row.
std::string rowText(const ConsoleModel& model, int row, int first = 1, int last = screenColumns) {
    // Codes are copied as raw bytes, so a cell holding 0x00 or 0x1B compares as that byte and a
    // blank cell as a space.
    std::string text;
    for (int column = first; column <= last; ++column) text += static_cast<char>(model.cell(row, column).code);
    return text;
}

// Rows and columns count from 1. Column 81 is a valid expectation: the row is full and the cursor
// has not moved on yet.
struct Position {
    int row;
    int column;
};

// Both checks are non-fatal, so a wrong row does not hide a wrong column. Failures are reported at
// these lines, which is why the table tests add a trace naming the case.
void expectCursor(const ConsoleModel& model, Position expected) {
    EXPECT_EQ(model.cursorRow(), expected.row);
    EXPECT_EQ(model.cursorColumn(), expected.column);
}

// A model with the selection screen's viewport, rows 6 to 22, in bright white on blue.
ConsoleModel pageModel() {
    // The viewport and colours must be set before the clear, which fills just the viewport's rows
    // and uses the colours then current. Rows outside 6 to 22 keep the starting 0x07, and the
    // cursor ends at (6, 1).
    ConsoleModel model;
    model.setViewport(6, 22);
    model.setColours(15, 1);
    model.clearViewport();
    return model;
}

TEST(ConsoleModel, StartsBlankInLightGreyOnBlackWithTheViewportAboveRow25) {
    ConsoleModel model;
    // The fatal check stops at the first wrong cell instead of reporting one failure for each.
    for (const Cell& cell : model.cells()) ASSERT_EQ(cell, (Cell{' ', 0x07}));
    EXPECT_EQ(model.viewportTop(), 1);
    EXPECT_EQ(model.viewportBottom(), 24);
    expectCursor(model, {1, 1});
}

TEST(ConsoleModel, ColourByteTakesBlinkFromTheForegroundAndThreeBitsOfTheBackground) {
    struct Case {
        int foreground, background;
        std::uint8_t colour;
    };
    // Foreground bits 0-3 stay in place, its bit 4 becomes the blink bit 0x80, and the background
    // keeps its low three bits, shifted up by four. So 31 on 7 gives 0x80 + 0x70 + 0x0F = 0xFF,
    // and 4 on 15 gives 0x74 because 15 is cut to 7.
    const Case cases[] = {
        {15, 1, 0x1F}, {0, 3, 0x30}, {14, 3, 0x3E}, {0, 4, 0x40}, {15, 4, 0x4F},
        {16, 0, 0x80}, {31, 7, 0xFF}, {7, 8, 0x07}, {7, 9, 0x17}, {4, 15, 0x74},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.foreground << " on " << c.background);
        ConsoleModel model;
        model.setColours(c.foreground, c.background);
        EXPECT_EQ(model.colour(), c.colour);
        model.printText("x");
        EXPECT_EQ(model.cell(1, 1).colour, c.colour);
    }
}

TEST(ConsoleModel, RequestsOutOfRangeAreIllegalFunctionCalls) {
    struct Case {
        const char* request;
        void (*make)(ConsoleModel&);
    };
    // The refused values pin the limits: foreground 0-31, background 0-15, viewport rows 1-25 with
    // top not below bottom, columns 1-80. The lambdas capture nothing, so they convert to the
    // plain function pointer in the table.
    const Case cases[] = {
        {"foreground 32", [](ConsoleModel& m) { m.setColours(32, 0); }},
        {"foreground -1", [](ConsoleModel& m) { m.setColours(-1, 0); }},
        {"background 16", [](ConsoleModel& m) { m.setColours(0, 16); }},
        {"viewport top 0", [](ConsoleModel& m) { m.setViewport(0, 10); }},
        {"viewport top above bottom", [](ConsoleModel& m) { m.setViewport(11, 10); }},
        {"viewport bottom 26", [](ConsoleModel& m) { m.setViewport(1, 26); }},
        {"cursor row 0", [](ConsoleModel& m) { m.moveCursor(0); }},
        {"cursor row above the viewport", [](ConsoleModel& m) { m.setViewport(6, 22), m.moveCursor(5); }},
        {"cursor row below the viewport", [](ConsoleModel& m) { m.setViewport(6, 22), m.moveCursor(23); }},
        {"cursor row 25 inside a viewport to 25", [](ConsoleModel& m) { m.setViewport(1, 25), m.moveCursor(26); }},
        {"cursor column 0", [](ConsoleModel& m) { m.moveCursor(1, 0); }},
        {"cursor column 81", [](ConsoleModel& m) { m.moveCursor(1, 81); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        ConsoleModel model;
        try {
            c.make(model);
            ADD_FAILURE() << "accepted";
        } catch (const RunError& failure) {
            EXPECT_EQ(failure.number, error::illegalFunctionCall);
        }
    }
}

TEST(ConsoleModel, RequestsAtTheEdgesOfTheirRangesAreAccepted) {
    // A refused request would throw and fail the test, so the calls themselves are the check. One
    // model runs through them all, and each move is judged by the viewport set just before it.
    ConsoleModel model;
    model.setColours(31, 15);
    model.setViewport(25, 25);
    model.moveCursor(25, 80);
    model.setViewport(6, 22);
    model.moveCursor(25);  // outside the viewport, but row 25 stays reachable
    model.moveCursor(22, 1);
    model.moveCursor(6, 80);
    expectCursor(model, {6, 80});
}

TEST(ConsoleModel, AFullRowDefersTheWrapUntilTheNextCharacter) {
    // Wrapping as soon as column 80 is written would scroll the page here and lose its top row,
    // although nothing more was printed.
    ConsoleModel model = pageModel();
    model.moveCursor(22, 1);
    model.printText(std::string(80, 'x'));
    expectCursor(model, {22, 81});
    EXPECT_EQ(rowText(model, 22), std::string(80, 'x'));
    EXPECT_EQ(rowText(model, 21), std::string(80, ' '));  // nothing scrolled

    // An empty text has no character to place, so it leaves the waiting wrap alone.
    model.printText("");
    expectCursor(model, {22, 81});

    model.printText("y");  // starts the next row: the bottom row scrolls
    expectCursor(model, {22, 2});
    EXPECT_EQ(rowText(model, 21), std::string(80, 'x'));
    EXPECT_EQ(rowText(model, 22), "y" + std::string(79, ' '));
}

TEST(ConsoleModel, AnEmptyLineAfterAFullRowMovesDownOnce) {
    ConsoleModel model = pageModel();
    model.printText(std::string(80, 'x'));
    // The line end uses up the waiting wrap: the cursor goes from row 6 to 7. Carrying out both
    // would leave it on row 8.
    model.printLine("");
    expectCursor(model, {7, 1});

    model.printText(std::string(80, 'x'));
    // Naming the row alone leaves column 81 in force, though asking for column 81 outright is
    // refused.
    model.moveCursor(10);  // keeps the row-full column
    expectCursor(model, {10, 81});
    model.printLine("");
    expectCursor(model, {11, 1});
}

TEST(ConsoleModel, TheFitRuleMovesWholeItemsToAFreshRow) {
    struct Case {
        int startColumn;
        std::size_t length;
        Position end;        // cursor after printText
        int firstRow, firstColumn;  // where the item's first character landed
    };
    // An item moves when it is longer than the room left, 80 - column + 1, and the cursor is not
    // in column 1. From column 61 there is room for 20, so 21 characters start at (7, 1) and end
    // with the cursor at 22. From column 2, 81 characters fill row 7 and put the last one on row
    // 8, leaving the cursor at (8, 2).
    const Case cases[] = {
        {61, 20, {6, 81}, 6, 61},   // ends exactly in column 80
        {61, 21, {7, 22}, 7, 1},    // one too many: a fresh row
        {1, 100, {7, 21}, 6, 1},    // from column 1 it runs on
        {2, 80, {7, 81}, 7, 1},     // longer than the room: fresh row, fills it
        {2, 81, {8, 2}, 7, 1},      // longer than a row: fresh row, then runs on
        {80, 1, {6, 81}, 6, 80},
        {80, 2, {7, 3}, 7, 1},
        {40, 0, {6, 40}, 6, 40},    // an empty item never moves
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "column " << c.startColumn << ", length " << c.length);
        ConsoleModel model = pageModel();
        model.moveCursor(6, c.startColumn);
        model.printText(std::string(c.length, 'a'));
        expectCursor(model, c.end);
        if (c.length > 0) {
            EXPECT_EQ(model.cell(c.firstRow, c.firstColumn).code, 'a');
        }
        // The cell where the item would have started stays blank, which shows that it moved whole
        // and was not split.
        if (c.firstRow == 7) {
            EXPECT_EQ(model.cell(6, c.startColumn).code, ' ');
        }
    }
}

TEST(ConsoleModel, ItemsOfOneLineAreMeasuredOneByOne) {
    ConsoleModel model = pageModel();
    // The first four items end in column 74 and leave six columns free. Each call decides for its
    // own item, so what is already on row 6 stays there when the tail moves.
    model.printText("A");
    model.printText(std::string(12, ' '));
    model.printText(std::string(60, 'l'));
    model.printText(" ");
    model.printLine(std::string(10, 't'));  // 73 + 1 + 10 > 80: the tail word alone moves
    EXPECT_EQ(rowText(model, 6, 1, 74), "A" + std::string(12, ' ') + std::string(60, 'l') + " ");
    EXPECT_EQ(rowText(model, 7, 1, 11), std::string(10, 't') + " ");
    expectCursor(model, {8, 1});
}

TEST(ConsoleModel, ScrollingMovesOnlyTheViewportAndBlanksInTheCurrentColours) {
    ConsoleModel model;
    // Each row gets its own letter, 'a' on row 1 to 'x' on row 24, so a letter tells which row it
    // came from after the scroll.
    for (int row = 1; row <= 24; ++row) {
        model.moveCursor(row, 1);
        model.printText(std::string(1, static_cast<char>('a' + row - 1)));
    }
    model.setViewport(6, 22);
    // Set after the letters are printed, so a cell of 0x40 can come only from the scroll's
    // blanking.
    model.setColours(0, 4);
    model.moveCursor(22, 1);
    model.printLine("");
    for (int row = 1; row <= 5; ++row) EXPECT_EQ(model.cell(row, 1).code, 'a' + row - 1) << row;
    // Each row now holds the letter of the row below it: row 6 has 'g', first printed on row 7,
    // and the 'f' of row 6 is gone.
    for (int row = 6; row <= 21; ++row) EXPECT_EQ(model.cell(row, 1).code, 'a' + row) << row;
    EXPECT_EQ(model.cell(22, 1), (Cell{' ', 0x40}));
    EXPECT_EQ(model.cell(22, 80), (Cell{' ', 0x40}));
    for (int row = 23; row <= 24; ++row) EXPECT_EQ(model.cell(row, 1).code, 'a' + row - 1) << row;
    expectCursor(model, {22, 1});
}

// With top and bottom the same there is no row to move up, so the scroll comes down to blanking
// that row.
TEST(ConsoleModel, AOneRowViewportIsSimplyBlanked) {
    ConsoleModel model;
    model.setViewport(10, 10);
    model.printText("abc");
    model.printLine("");
    EXPECT_EQ(rowText(model, 10, 1, 3), "   ");
    expectCursor(model, {10, 1});
}

// Row 25 lies below the default viewport of rows 1 to 24. Its line end scrolls the viewport once,
// taking "bottom" from row 24 to 23, while "foot" stays where it is.
TEST(ConsoleModel, ALineEndFromRow25GoesToTheViewportsBottomRowAndScrolls) {
    ConsoleModel model;
    model.moveCursor(24, 1);
    model.printText("bottom");
    model.moveCursor(25, 1);
    model.printText("foot");
    model.printLine("");
    EXPECT_EQ(rowText(model, 23, 1, 6), "bottom");
    EXPECT_EQ(rowText(model, 25, 1, 4), "foot");
    expectCursor(model, {24, 1});
}

TEST(ConsoleModel, ClearsBlankInTheCurrentColoursAndHomeToTheViewportTop) {
    ConsoleModel model;
    model.printText("keep");
    model.moveCursor(23, 1);
    model.printText("keep");
    model.setViewport(6, 22);
    // The cursor leaves the top-left corner first; otherwise the check that the clear homes it
    // would prove nothing.
    model.moveCursor(10, 5);
    model.setColours(15, 1);
    model.clearViewport();
    EXPECT_EQ(rowText(model, 1, 1, 4), "keep");
    EXPECT_EQ(rowText(model, 23, 1, 4), "keep");
    EXPECT_EQ(model.cell(6, 1), (Cell{' ', 0x1F}));
    EXPECT_EQ(model.cell(22, 80), (Cell{' ', 0x1F}));
    EXPECT_EQ(model.cell(5, 80), (Cell{' ', 0x07}));
    expectCursor(model, {6, 1});

    // Clearing the screen blanks rows outside the viewport too, yet the cursor still homes to the
    // viewport's top, row 6, and not to row 1.
    model.moveCursor(12, 7);
    model.setColours(15, 0);
    model.clearScreen();
    for (const Cell& cell : model.cells()) ASSERT_EQ(cell, (Cell{' ', 0x0F}));
    expectCursor(model, {6, 1});
}

TEST(ConsoleModel, SetViewportHomesTheCursorAndChangesNothingOnScreen) {
    ConsoleModel model;
    model.printText("abc");
    const ScreenCells before = model.cells();
    model.setViewport(6, 22);
    EXPECT_EQ(model.cells(), before);
    expectCursor(model, {6, 1});
}

TEST(ConsoleModel, ControlCodesAct) {
    struct Case {
        const char* name;
        Position start;
        std::string text;
        Position end;
        std::string row6;  // columns 1-12 of row 6 afterwards
    };
    // Tab stops are at columns 9, 17 and so on: from 8 a tab covers one column, from 9 it covers
    // eight, and from 80 it fills the row and leaves the wrap waiting. Line feed and carriage
    // return both go to the start of the next row. The cursor codes pass from row to row at
    // columns 1 and 80 but stop at the viewport's edges without scrolling. The glyph case gives
    // its length because the text holds a zero byte.
    const Case cases[] = {
        {"bell", {6, 3}, "\a", {6, 3}, "            "},
        {"tab from 1", {6, 1}, "\tx", {6, 10}, "        x   "},
        {"tab from 8", {6, 8}, "\t", {6, 9}, "            "},
        {"tab from 9 writes a whole stop", {6, 9}, "\t", {6, 17}, "            "},
        {"tab from 80 fills the row", {6, 80}, "\t", {6, 81}, "            "},
        {"line feed", {6, 5}, "a\nb", {7, 2}, "    a       "},
        {"carriage return", {6, 5}, "a\rb", {7, 2}, "    a       "},
        {"viewport home", {9, 5}, "\x0bz", {6, 2}, "z           "},
        {"right", {6, 1}, "\x1c\x1cz", {6, 4}, "  z         "},
        {"right from 80", {6, 80}, "\x1c", {7, 1}, "            "},
        {"right from 80 on the bottom row", {22, 80}, "\x1c", {22, 80}, "            "},
        {"left", {6, 5}, "\x1dz", {6, 5}, "   z        "},
        {"left from 1", {7, 1}, "\x1d", {6, 80}, "            "},
        {"left from 1 on the top row", {6, 1}, "\x1d", {6, 1}, "            "},
        {"up", {8, 3}, "\x1e", {7, 3}, "            "},
        {"up on the top row", {6, 3}, "\x1e", {6, 3}, "            "},
        {"down", {6, 3}, "\x1f", {7, 3}, "            "},
        {"down on the bottom row", {22, 3}, "\x1f", {22, 3}, "            "},
        {"other codes are glyphs", {6, 1}, std::string("\x01\x1b\x08\x00", 4), {6, 5},
         std::string("\x01\x1b\x08\x00        ", 12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleModel model = pageModel();
        model.moveCursor(c.start.row, c.start.column);
        model.printText(c.text);
        expectCursor(model, c.end);
        EXPECT_EQ(rowText(model, 6, 1, 12), c.row6);
    }
}

TEST(ConsoleModel, FormFeedBlanksTheViewportInTheCurrentColours) {
    ConsoleModel model = pageModel();
    model.printText("abc");
    model.setColours(0, 4);
    model.printText("\x0c");
    EXPECT_EQ(model.cell(6, 1), (Cell{' ', 0x40}));
    EXPECT_EQ(model.cell(1, 1), (Cell{' ', 0x07}));
    expectCursor(model, {6, 1});
}

TEST(ConsoleModel, ABellIsCountedNotShown) {
    ConsoleModel model;
    model.printText("a\a\ab");
    // Taking the bells returns the count and resets it, so the second call gives 0.
    EXPECT_EQ(model.takeBells(), 2);
    EXPECT_EQ(model.takeBells(), 0);
    EXPECT_EQ(rowText(model, 1, 1, 3), "ab ");
}

TEST(ConsoleModel, IntegersPrintWithASignPlaceAndATrailingBlank) {
    struct Case {
        std::int16_t value;
        std::string printed;
    };
    // Zero and positive values get a blank where the minus sign would stand. The two ends of the
    // 16-bit range are included, as -32768 has no positive counterpart in that type.
    const Case cases[] = {
        {0, " 0 "}, {5, " 5 "}, {-1, "-1 "}, {1234, " 1234 "}, {16383, " 16383 "}, {-32768, "-32768 "}, {32767, " 32767 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ConsoleModel model;
        model.printInteger(c.value);
        EXPECT_EQ(rowText(model, 1, 1, static_cast<int>(c.printed.size())), c.printed);
        // An unwritten cell also reads as a blank, so only the cursor's column proves that the
        // trailing blank was printed.
        EXPECT_EQ(model.cursorColumn(), static_cast<int>(c.printed.size()) + 1);
    }
}

TEST(ConsoleModel, AnIntegerIsOneItemForTheFitRule) {
    ConsoleModel model;
    model.moveCursor(1, 75);
    model.printInteger(1234);  // six characters with the blanks: room for exactly six
    expectCursor(model, {1, 81});
    // From column 76 there is room for five, one too few, so the whole item moves to row 3 with
    // its leading blank.
    model.moveCursor(2, 76);
    model.printInteger(1234);
    EXPECT_EQ(rowText(model, 3, 1, 6), " 1234 ");
}

TEST(ConsoleModel, ThePrintedTextHoldsEveryGlyphAndLineEndInOrder) {
    ConsoleModel model;
    model.printText("  There are");
    model.printInteger(10);
    model.printLine("words");
    // A cursor move adds nothing to the printed text, so the two line ends in a row come from
    // printLine and from "abc", which needs three columns where two are left.
    model.moveCursor(5, 79);
    model.printText("abc");  // the fit rule's line end counts too
    // These follow "abc" on the fresh row, so the tab starts in column 10 and is recorded as the
    // seven blanks up to column 17, not as a tab.
    model.printText(std::string("\x1b[2J\x01\x7f\t", 7));
    // Clearing wipes the cells but leaves the printed text, which only clearPrintedText empties.
    model.clearScreen();
    model.printLine("");
    EXPECT_EQ(model.printedText(), std::string("  There are 10 words\n\nabc\x1b[2J\x01\x7f       \n"));
    model.clearPrintedText();
    model.printText("x");
    EXPECT_EQ(model.printedText(), "x");
}

// Plain text to a file: the printed text with CR LF line ends, and no control byte that a
// terminal reading the file later would act on.
TEST(PlainTextPresenter, SendsThePrintedTextWithCrLfAndNoControlBytes) {
    // Declared first, so the folder is destroyed last, after the file opened in it.
    test::ScratchDir scratch;
    const std::filesystem::path file = scratch.path() / "screen.txt";
    OpenFile output{::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)};
    ASSERT_TRUE(output.isOpen());
    TerminalModes terminal;
    {
        // The presenter gets the bare descriptor number, so output has to stay open for as long as
        // it writes. The inner block ends the console and then the presenter before the file is
        // read.
        PlainTextPresenter plain(terminal, output.fd());
        TextConsole console{plain};
        console.printText("  There are");
        console.printInteger(10);
        console.printLine("words");
        console.moveCursor(5, 79);
        console.printText("abc");
        // Bytes 0x1B, 0x01 and 0x7F each come out as '?', the tab as seven blanks and 0x85
        // unchanged, while the bell leaves nothing in the file. The length of 9 counts the bell.
        console.printText(std::string("\x1b[2J\x01\x7f\t\x85\a", 9));
        console.clearScreen();
        console.printLine("");
        console.handBack();
    }
    EXPECT_EQ(scratch.read("screen.txt"), std::string("  There are 10 words\r\n\r\nabc?[2J??       \x85\r\n"));
}

}  // namespace
}  // namespace keldo
