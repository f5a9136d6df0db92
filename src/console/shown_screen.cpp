#include "console/shown_screen.h"

#include <algorithm>

namespace keldo {

namespace {

// The most runs a screen can have: every other cell changed.
constexpr std::size_t mostRuns = screenRows * ((screenColumns + 1) / 2);

}  // namespace

ShownScreen::ShownScreen() { changes_.reserve(mostRuns); }

ScreenUpdate ShownScreen::update(const ScreenCells& now, int bells) {
    changes_.clear();
    const bool anew = !valid_;
    for (int row = 0; row < screenRows; ++row) {
        const Cell* cells = now.data() + row * screenColumns;
        const Cell* was = shown_.data() + row * screenColumns;
        if (anew) {
            addRun(now, row, 0, screenColumns);
            continue;
        }
        if (std::equal(cells, cells + screenColumns, was)) continue;
        for (int column = 0; column < screenColumns;) {
            if (cells[column] == was[column]) {
                ++column;
                continue;
            }
            int end = column + 1;
            while (end < screenColumns && !(cells[end] == was[end])) ++end;
            // A wide character is drawn whole: a run that begins on its right half takes its left
            // half, and one that ends on its left half its right half.
            const int first = column > 0 && cells[column].width == 0 ? column - 1 : column;
            if (end < screenColumns && cells[end - 1].width == 2) ++end;
            addRun(now, row, first, end);
            column = end;
        }
    }
    shown_ = now;
    valid_ = true;
    return ScreenUpdate{now, changes_, anew, bells};
}

void ShownScreen::addRun(const ScreenCells& now, int row, int first, int end) {
    if (!changes_.empty()) {
        ChangedCells& last = changes_.back();
        const int lastEnd = last.column - 1 + static_cast<int>(last.cells.size());
        if (last.row == row + 1 && lastEnd >= first) {
            const int from = last.column - 1;
            last.cells = std::span<const Cell>(now.data() + row * screenColumns + from,
                                               static_cast<std::size_t>(std::max(end, lastEnd) - from));
            return;
        }
    }
    changes_.push_back({row + 1, first + 1,
                        std::span<const Cell>(now.data() + row * screenColumns + first, static_cast<std::size_t>(end - first))});
}

}  // namespace keldo
