// What the console hands its presenter: the runs of cells that changed since the screen was last
// shown, nothing when nothing did, and the whole screen anew at the start and whenever the
// presenter lost what it showed; as the screen's one copy of what is on show (ShownScreen) works
// it out, and as a presenter behind a TextConsole receives it.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "console/console_model.h"
#include "console/presenter.h"
#include "console/shown_screen.h"
#include "console/text_console.h"
#include "console/utf8_text.h"
#include "console/wait_ends.h"

namespace keldo {
namespace {

// A run as "row:column:cells text", its text what the cells show as UTF-8 (a code page 437 cell
// its code's byte, the right half of a wide character nothing).
std::string described(const ChangedCells& run) {
    std::string text = std::to_string(run.row) + ":" + std::to_string(run.column) + ":" + std::to_string(run.cells.size()) + " ";
    for (const Cell& cell : run.cells) {
        if (cell.width == 0) continue;
        if (cell.character == 0) {
            text += static_cast<char>(cell.code);
        } else {
            appendUtf8(text, cell.character);
        }
        for (char32_t mark : cell.marks) {
            if (mark != 0) appendUtf8(text, mark);
        }
    }
    return text;
}

std::vector<std::string> described(const ScreenUpdate& update) {
    std::vector<std::string> runs;
    for (const ChangedCells& run : update.changes) runs.push_back(described(run));
    return runs;
}

// Every run lies where it says on `screen`, in rows and columns in order, none touching the next.
void expectRunsInPlace(const ScreenUpdate& update, const ScreenCells& screen) {
    int row = 0;
    int end = 0;
    for (const ChangedCells& run : update.changes) {
        const Cell* at = screen.data() + (run.row - 1) * screenColumns + (run.column - 1);
        EXPECT_EQ(run.cells.data(), at) << described(run);
        EXPECT_LE(run.column - 1 + static_cast<int>(run.cells.size()), screenColumns) << described(run);
        EXPECT_TRUE(run.row > row || (run.row == row && run.column > end + 1)) << described(run);
        row = run.row;
        end = run.column - 1 + static_cast<int>(run.cells.size());
    }
}

// Whether `update` is the whole screen: every row, whole, in order.
bool wholeScreen(const ScreenUpdate& update) {
    if (update.changes.size() != screenRows) return false;
    for (int row = 1; row <= screenRows; ++row) {
        const ChangedCells& run = update.changes[static_cast<std::size_t>(row - 1)];
        if (run.row != row || run.column != 1 || run.cells.size() != screenColumns) return false;
    }
    return true;
}

ScreenCells blankScreen() {
    ScreenCells cells;
    cells.fill(Cell{' ', 0x07});
    return cells;
}

// A wide character, its left half at `column` of `row` and its right half after it.
void putWide(ScreenCells& cells, int row, int column, char32_t character, std::uint8_t colour) {
    Cell left{' ', colour};
    left.character = character;
    left.width = 2;
    Cell right{' ', colour};
    right.width = 0;
    const std::size_t at = static_cast<std::size_t>((row - 1) * screenColumns + (column - 1));
    cells[at] = left;
    cells[at + 1] = right;
}

Cell& cellAt(ScreenCells& cells, int row, int column) {
    return cells[static_cast<std::size_t>((row - 1) * screenColumns + (column - 1))];
}

TEST(ShownScreen, TheFirstUpdateAndTheFirstAfterForgetAreTheWholeScreenAnew) {
    ShownScreen shown;
    ScreenCells cells = blankScreen();
    ScreenUpdate first = shown.update(cells, 0);
    EXPECT_TRUE(first.anew);
    EXPECT_TRUE(wholeScreen(first));
    expectRunsInPlace(first, cells);
    EXPECT_EQ(&first.screen, &cells);

    ScreenUpdate none = shown.update(cells, 0);
    EXPECT_FALSE(none.anew);
    EXPECT_TRUE(none.changes.empty());

    shown.forget();
    ScreenUpdate again = shown.update(cells, 0);
    EXPECT_TRUE(again.anew);
    EXPECT_TRUE(wholeScreen(again));
    EXPECT_FALSE(shown.update(cells, 0).anew);
}

// A wide character goes whole in a run, though only one of its halves changed; the halves a run
// takes join it to a run beside it.
TEST(ShownScreen, ARunTakesBothHalvesOfAWideCharacter) {
    struct Case {
        const char* name;
        void (*change)(ScreenCells&);
        std::vector<std::string> runs;
    };
    const Case cases[] = {
        {"the right half alone", [](ScreenCells& c) { cellAt(c, 3, 11).colour = 0x1F; }, {"3:10:2 東"}},
        {"the left half alone", [](ScreenCells& c) { cellAt(c, 3, 10).marks[0] = U'\u0301'; }, {"3:10:2 東\u0301"}},
        {"the right half and the cell after it",
         [](ScreenCells& c) {
             cellAt(c, 3, 11).colour = 0x1F;
             cellAt(c, 3, 12).code = 'x';
         },
         {"3:10:3 東x"}},
        {"the cell before the left half and the right half",
         [](ScreenCells& c) {
             cellAt(c, 3, 9).code = 'x';
             cellAt(c, 3, 11).colour = 0x1F;
         },
         {"3:9:3 x東"}},
        {"the cell two before and the right half",
         [](ScreenCells& c) {
             cellAt(c, 3, 8).code = 'x';
             cellAt(c, 3, 11).colour = 0x1F;
         },
         {"3:8:1 x", "3:10:2 東"}},
        {"a new one at the row's end", [](ScreenCells& c) { putWide(c, 4, 79, U'京', 0x07); }, {"4:79:2 京"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShownScreen shown;
        ScreenCells cells = blankScreen();
        putWide(cells, 3, 10, U'東', 0x07);
        shown.update(cells, 0);
        c.change(cells);
        ScreenUpdate update = shown.update(cells, 0);
        EXPECT_FALSE(update.anew);
        EXPECT_EQ(described(update), c.runs);
        expectRunsInPlace(update, cells);
    }
}

// Every other cell of the screen changed: as many runs as a screen can have.
TEST(ShownScreen, EveryOtherCellChangedIsARunEach) {
    ShownScreen shown;
    ScreenCells cells = blankScreen();
    shown.update(cells, 0);
    for (std::size_t at = 0; at < cells.size(); at += 2) cells[at].code = 'o';
    ScreenUpdate update = shown.update(cells, 0);
    ASSERT_EQ(update.changes.size(), cells.size() / 2);
    expectRunsInPlace(update, cells);
    for (const ChangedCells& run : update.changes) EXPECT_EQ(run.cells.size(), 1u);
}

// A presenter that keeps what each update handed it, and ends its key waits as it is told.
class RecordingPresenter final : public Presenter {
public:
    struct Shown {
        bool anew;
        int bells;
        std::vector<std::string> runs;
        bool whole;
    };

    void show(const ScreenUpdate& update) override {
        expectRunsInPlace(update, update.screen);
        shows.push_back({update.anew, update.bells, described(update), wholeScreen(update)});
    }
    KeyWait readKey(bool shown) override {
        waitsShown.push_back(shown);
        if (ends.empty()) throw InputExhausted{};
        KeyWait wait = ends.front();
        ends.pop_front();
        return wait;
    }
    void handBack() override { ++handBacks; }

    std::vector<Shown> shows;
    // How each key wait ends, in order: a key, or the screen to be shown (anew).
    std::deque<KeyWait> ends;
    // Whether the console said the screen was shown, at each key wait.
    std::vector<bool> waitsShown;
    int handBacks = 0;
};

class ShownToAPresenter : public testing::Test {
protected:
    ShownToAPresenter() {
        console.update();
        presenter.shows.clear();
    }

    // The runs of the one update that `update()` makes now.
    std::vector<std::string> updateRuns() {
        presenter.shows.clear();
        console.update();
        if (presenter.shows.size() != 1) {
            ADD_FAILURE() << presenter.shows.size() << " updates";
            return {};
        }
        EXPECT_FALSE(presenter.shows[0].anew);
        return presenter.shows[0].runs;
    }

    RecordingPresenter presenter;
    TextConsole console{presenter};
};

TEST_F(ShownToAPresenter, TheFirstUpdateIsTheWholeScreenAnew) {
    RecordingPresenter fresh;
    TextConsole console{fresh};
    console.printText("x");
    console.update();
    ASSERT_EQ(fresh.shows.size(), 1u);
    EXPECT_TRUE(fresh.shows[0].anew);
    EXPECT_TRUE(fresh.shows[0].whole);
    EXPECT_EQ(fresh.shows[0].runs[0].substr(0, 9), "1:1:80 x ");
}

// Each drawing, shown by one update after what was drawn before it was shown: only the cells it
// changed, one after the other on the same console.
TEST_F(ShownToAPresenter, AnUpdateHandsOnlyTheCellsThatChanged) {
    std::vector<std::string> viewportRows;
    for (int row = 6; row <= 22; ++row) viewportRows.push_back(std::to_string(row) + ":1:80 " + std::string(80, ' '));
    struct Case {
        const char* name;
        void (*before)(TextConsole&);  // drawn and shown first, when there is one
        void (*draw)(TextConsole&);
        std::vector<std::string> runs;
    };
    const Case cases[] = {
        {"nothing", nullptr, [](TextConsole&) {}, {}},
        {"a word", nullptr, [](TextConsole& c) { c.moveCursor(3, 5); c.printText("Word"); }, {"3:5:4 Word"}},
        {"the same again", nullptr, [](TextConsole& c) { c.moveCursor(3, 5); c.printText("Word"); }, {}},
        {"a letter in it", nullptr, [](TextConsole& c) { c.moveCursor(3, 6); c.printText("a"); }, {"3:6:1 a"}},
        {"the ends of a row", nullptr,
         [](TextConsole& c) {
             c.moveCursor(1, 80);
             c.printText("z");
             c.moveCursor(1, 1);
             c.printText("a");
         },
         {"1:1:1 a", "1:80:1 z"}},
        {"rows in their order", nullptr,
         [](TextConsole& c) {
             c.moveCursor(20, 1);
             c.printText("late");
             c.moveCursor(10, 1);
             c.printText("early");
         },
         {"10:1:5 early", "20:1:4 late"}},
        {"side by side in two prints", nullptr,
         [](TextConsole& c) {
             c.moveCursor(5, 1);
             c.printText("ab");
             c.printText("cd");
         },
         {"5:1:4 abcd"}},
        {"the colour alone", nullptr,
         [](TextConsole& c) {
             c.setColours(14, 1);
             c.moveCursor(6, 2);
             c.printText("  ");
         },
         {"6:2:2   "}},
        {"a mark joined to a wide character",
         [](TextConsole& c) {
             c.setTextEncoding(TextEncoding::utf8);
             c.moveCursor(7, 10);
             c.printText("東");
         },
         [](TextConsole& c) {
             c.moveCursor(7, 10);
             c.printText("東\u0301");
         },
         {"7:10:2 東\u0301"}},
        {"a cleared viewport", nullptr,
         [](TextConsole& c) {
             c.setViewport(6, 22);
             c.setColours(15, 1);
             c.clearViewport();
         },
         viewportRows},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.before != nullptr) {
            c.before(console);
            console.update();
            presenter.shows.clear();
        }
        c.draw(console);
        EXPECT_EQ(updateRuns(), c.runs);
    }
}

TEST_F(ShownToAPresenter, TheBellsGoWithTheUpdateAfterThem) {
    console.printText("\a\a");
    console.update();
    console.update();
    ASSERT_EQ(presenter.shows.size(), 2u);
    EXPECT_EQ(presenter.shows[0].bells, 2);
    EXPECT_EQ(presenter.shows[1].bells, 0);
}

// The key wait: the screen is shown when the presenter asks, and whole when it asks for it anew;
// a key typed already comes without an update.
TEST_F(ShownToAPresenter, TheKeyWaitShowsTheScreenAsThePresenterAsks) {
    using End = KeyWait::End;
    console.moveCursor(2, 1);
    console.printText("typed-ahead");
    presenter.ends = {{End::key, "a"}};
    EXPECT_EQ(console.readKey(), "a");
    EXPECT_TRUE(presenter.shows.empty());
    EXPECT_EQ(presenter.waitsShown, (std::vector<bool>{false}));

    presenter.waitsShown.clear();
    presenter.ends = {{End::show, {}}, {End::showAnew, {}}, {End::show, {}}, {End::key, "b"}};
    EXPECT_EQ(console.readKey(), "b");
    ASSERT_EQ(presenter.shows.size(), 3u);
    EXPECT_FALSE(presenter.shows[0].anew);
    EXPECT_EQ(presenter.shows[0].runs, (std::vector<std::string>{"2:1:11 typed-ahead"}));
    EXPECT_TRUE(presenter.shows[1].anew);
    EXPECT_TRUE(presenter.shows[1].whole);
    EXPECT_FALSE(presenter.shows[2].anew);
    EXPECT_TRUE(presenter.shows[2].runs.empty());
    EXPECT_EQ(presenter.waitsShown, (std::vector<bool>{false, true, true, true}));
}

// The hand-back shows what changed, once; nothing afterwards.
TEST_F(ShownToAPresenter, NothingIsShownAfterTheHandBack) {
    console.printText("last");
    console.handBack();
    console.handBack();
    console.printText("after");
    console.update();
    ASSERT_EQ(presenter.shows.size(), 1u);
    EXPECT_EQ(presenter.shows[0].runs, (std::vector<std::string>{"1:1:4 last"}));
    EXPECT_EQ(presenter.handBacks, 1);
}

}  // namespace
}  // namespace keldo
