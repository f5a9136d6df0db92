// The cell model reading its text as UTF-8: characters and their cells, the fit rule and the wrap
// counting cells, marks joining the character before them, and the bytes that are no character
// shown as code page 437 shows them.
#include <gtest/gtest.h>

#include <string>

#include "console/console_model.h"
#include "console/utf8_text.h"

namespace keldo {
namespace {

// What a cell shows, as UTF-8: its character and marks, the glyph code's byte, or "" for the
// right half of a wide character.
std::string shown(const Cell& cell) {
    if (cell.width == 0) return "";
    std::string text;
    if (cell.character == 0) {
        text += static_cast<char>(cell.code);
    } else {
        appendUtf8(text, cell.character);
    }
    for (char32_t mark : cell.marks) {
        if (mark != 0) appendUtf8(text, mark);
    }
    return text;
}

std::string rowText(const ConsoleModel& model, int row, int first = 1, int last = screenColumns) {
    std::string text;
    for (int column = first; column <= last; ++column) text += shown(model.cell(row, column));
    return text;
}

ConsoleModel utf8PageModel() {
    ConsoleModel model;
    model.setTextEncoding(TextEncoding::utf8);
    model.setViewport(6, 22);
    model.setColours(15, 1);
    model.clearViewport();
    return model;
}

TEST(ConsoleModelUtf8, EachCharacterTakesItsCells) {
    ConsoleModel model = utf8PageModel();
    // e acute, then e with a combining acute, two wide CJK characters, an emoji, a blank.
    model.printText("caf\xC3\xA9 e\xCC\x81 \xE6\x9D\xB1\xE4\xBA\xAC\xF0\x9F\x98\x80.");
    EXPECT_EQ(model.cursorColumn(), 15);
    const Cell& accented = model.cell(6, 4);
    EXPECT_EQ(accented.character, U'é');
    EXPECT_EQ(accented.width, 1);
    const Cell& marked = model.cell(6, 6);
    EXPECT_EQ(marked.code, 'e');
    EXPECT_EQ(marked.character, 0u) << "an ASCII letter stays a code page 437 cell";
    EXPECT_EQ(marked.marks[0], U'\u0301');
    EXPECT_EQ(model.cell(6, 7).code, ' ');
    const int widths[] = {2, 0, 2, 0, 2, 0};
    const char32_t characters[] = {U'東', 0, U'京', 0, U'😀', 0};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(testing::Message() << "column " << 8 + i);
        EXPECT_EQ(model.cell(6, 8 + i).width, widths[i]);
        EXPECT_EQ(model.cell(6, 8 + i).character, characters[i]);
        EXPECT_EQ(model.cell(6, 8 + i).colour, 0x1F);
    }
    EXPECT_EQ(model.cell(6, 14).code, '.');
    EXPECT_EQ(rowText(model, 6, 1, 14), "caf\xC3\xA9 e\xCC\x81 \xE6\x9D\xB1\xE4\xBA\xAC\xF0\x9F\x98\x80.");
}

TEST(ConsoleModelUtf8, TheFitRuleCountsCells) {
    // From column 61 there is room for 20 cells: 20 accented letters (40 bytes) stay on the row,
    // 21 do not; ten wide characters fit, eleven do not.
    struct Case {
        const char* name;
        std::string item;
        int row, column;  // where the cursor is after the item
    };
    std::string accented20, wide10;
    for (int i = 0; i < 20; ++i) accented20 += "\xC3\xA9";
    for (int i = 0; i < 10; ++i) wide10 += "\xE6\x9D\xB1";
    const Case cases[] = {
        {"20 cells of 40 bytes", accented20, 6, 81},
        {"21 cells", accented20 + "x", 7, 22},
        {"10 wide characters", wide10, 6, 81},
        {"11 wide characters", wide10 + "\xE6\x9D\xB1", 7, 23},
        {"20 letters with 20 marks", std::string(20, 'e') + [] {
             std::string marks;
             for (int i = 0; i < 20; ++i) marks += "\xCC\x81";
             return marks;
         }(), 6, 81},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleModel model = utf8PageModel();
        model.moveCursor(6, 61);
        model.printText(c.item);
        EXPECT_EQ(model.cursorRow(), c.row);
        EXPECT_EQ(model.cursorColumn(), c.column);
    }
}

TEST(ConsoleModelUtf8, AWideCharacterNeverStraddlesTwoRows) {
    ConsoleModel model = utf8PageModel();
    model.printText(std::string(79, 'x') + "\xE6\x9D\xB1" + "y");
    EXPECT_EQ(model.cell(6, 80).code, ' ') << "column 80 is left as it was";
    EXPECT_EQ(model.cell(7, 1).character, U'東');
    EXPECT_EQ(model.cell(7, 1).width, 2);
    EXPECT_EQ(model.cell(7, 2).width, 0);
    EXPECT_EQ(model.cell(7, 3).code, 'y');
}

TEST(ConsoleModelUtf8, OverwritingHalfAWideCharacterBlanksTheOtherHalf) {
    ConsoleModel model = utf8PageModel();
    model.printText("\xE6\x9D\xB1\xE4\xBA\xAC");
    model.moveCursor(6, 2);
    model.setColours(15, 4);
    model.printText("ab");
    EXPECT_EQ(rowText(model, 6, 1, 4), " ab ") << "both wide characters lost a half";
    EXPECT_EQ(model.cell(6, 1).colour, 0x1F) << "the blank keeps the colours it had";
    EXPECT_EQ(model.cell(6, 1).width, 1);
    EXPECT_EQ(model.cell(6, 4).width, 1);

    // Code page 437 text written over them later does the same.
    model.moveCursor(7, 1);
    model.printText("\xE6\x9D\xB1\xE4\xBA\xAC");
    model.setTextEncoding(TextEncoding::cp437);
    model.moveCursor(7, 2);
    model.printText("cd");
    EXPECT_EQ(rowText(model, 7, 1, 4), " cd ") << "as code page 437 text";
    EXPECT_EQ(model.cell(7, 1).width, 1);
    EXPECT_EQ(model.cell(7, 4).width, 1);
}

TEST(ConsoleModelUtf8, BytesThatAreNoCharacterShowTheirCodePage437Glyphs) {
    ConsoleModel model = utf8PageModel();
    // A CP437 e acute, an overlong slash, a lone continuation byte, a surrogate, a cut-short
    // sequence; then a tab, which acts as it always has, and a C1 control of two bytes.
    model.printText("\x82\xC0\xAF\xA9\xED\xA0\x80\xE6\x9D\tz\xC2\x85!");
    const std::uint8_t codes[] = {0x82, 0xC0, 0xAF, 0xA9, 0xED, 0xA0, 0x80, 0xE6, 0x9D};
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(testing::Message() << "column " << i + 1);
        EXPECT_EQ(model.cell(6, i + 1).code, codes[i]);
        EXPECT_EQ(model.cell(6, i + 1).character, 0u);
    }
    EXPECT_EQ(model.cell(6, 17).code, 'z') << "the tab wrote blanks up to column 17";
    EXPECT_EQ(model.cell(6, 18).character, U'\uFFFD');
    EXPECT_EQ(model.cell(6, 19).code, '!');
}

TEST(ConsoleModelUtf8, AMarkJoinsOnlyACharacterOfItsOwnItem) {
    ConsoleModel model = utf8PageModel();
    model.printText("a");
    model.printText("\xCC\x81" "b\xCC\x81\xCC\x88\xCC\xA7");
    EXPECT_EQ(model.cell(6, 1).marks[0], 0u);
    EXPECT_EQ(model.cell(6, 2).code, 'b');
    EXPECT_EQ(model.cell(6, 2).marks[0], U'\u0301');
    EXPECT_EQ(model.cell(6, 2).marks[1], U'\u0308');
    EXPECT_EQ(model.cursorColumn(), 3) << "marks beyond what a cell keeps take no cell either";
}

TEST(ConsoleModelUtf8, Code437TextIsReadByteByByteAsEver) {
    ConsoleModel model;
    model.printText("caf\xC3\xA9");
    EXPECT_EQ(model.cursorColumn(), 6);
    EXPECT_EQ(model.cell(1, 4).code, 0xC3);
    EXPECT_EQ(model.cell(1, 5).code, 0xA9);
}

TEST(ConsoleModelUtf8, ThePrintedTextIsUtf8Throughout) {
    ConsoleModel model = utf8PageModel();
    model.clearPrintedText();
    // The banner's glyph bytes, a CP437 letter and a control glyph, then UTF-8 text.
    model.printText("\xDB");
    model.printText("\xDC\xDF");
    model.printLine("\x82\x01 Zo\xC3\xAB e\xCC\x81 \xE6\x9D\xB1\xF0\x9F\x98\x80");
    EXPECT_EQ(model.printedText(), "\xE2\x96\x88\xE2\x96\x84\xE2\x96\x80\xC3\xA9\xE2\x98\xBA Zo\xC3\xAB e\xCC\x81 \xE6\x9D\xB1\xF0\x9F\x98\x80\n");
}

}  // namespace
}  // namespace keldo
