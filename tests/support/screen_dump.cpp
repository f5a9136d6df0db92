/*
 * Turns a console model into text and checks that text against a stored golden file. One walk over
 * the cells fills a character layer and a colour layer with the same row labels; the colour legend
 * and the cursor position follow, so a cursor that moved fails the comparison too. The check
 * builds the dump first, then either writes it over the golden file or compares the two whole
 * texts.
 */
#include "support/screen_dump.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "support/scratch_dir.h"

namespace keldo::test {

namespace {

std::string glyph(std::uint8_t code) {
    if (code >= 32 && code < 127) return std::string(1, static_cast<char>(code));
    switch (code) {
    case 219: return "\u2588";
    case 220: return "\u2584";
    case 223: return "\u2580";
    default: return "?";
    }
}

}  // namespace

std::string dumpScreen(const ConsoleModel& model) {
    std::string characters;
    std::string colours;
    std::map<std::uint8_t, char> letters;
    std::string legend;
    for (int row = 1; row <= screenRows; ++row) {
        char label[8];
        std::snprintf(label, sizeof label, "%02d|", row);
        characters += label;
        colours += label;
        for (int column = 1; column <= screenColumns; ++column) {
            const Cell& cell = model.cell(row, column);
            characters += glyph(cell.code);
            // The letter is worked out before the insertion, so the first colour met gets 'a' and
            // the next new one 'b'; a colour already in the map keeps its letter.
            auto [it, added] = letters.try_emplace(cell.colour, static_cast<char>('a' + letters.size()));
            if (added) {
                char entry[8];
                std::snprintf(entry, sizeof entry, " %c=%02X", it->second, cell.colour);
                legend += entry;
            }
            colours += it->second;
        }
        characters += "|\n";
        colours += "|\n";
    }
    char cursor[32];
    std::snprintf(cursor, sizeof cursor, "cursor %d,%d\n", model.cursorRow(), model.cursorColumn());
    return characters + colours + "colours" + legend + "\n" + cursor;
}

void expectScreenMatchesGolden(const ConsoleModel& model, std::string_view goldenPath) {
    const std::filesystem::path path = std::filesystem::path(KELDO_SOURCE_DIR) / "tests" / goldenPath;
    const std::string actual = dumpScreen(model);
    const char* update = std::getenv("KELDO_UPDATE_GOLDEN");
    // Only the exact value 1 rewrites the file; with 0 or an empty value the comparison still
    // runs.
    if (update != nullptr && std::string_view(update) == "1") {
        writeFile(path, actual);
        return;
    }
    const std::string expected = readFile(path);
    if (expected != actual) {
        ADD_FAILURE() << "screen differs from " << path.string() << "\n--- expected\n" << expected
                      << "--- actual\n" << actual
                      << "To accept the actual screen, run the test with KELDO_UPDATE_GOLDEN=1.";
    }
}

}  // namespace keldo::test
