// The selection page: sixteen aliases labelled A to P in the viewport, and the key commands that
// send them to the output log.
#pragma once

#include <array>
#include <string>

#include "console/console_model.h"

namespace keldo {

class NameRules;
class OutputLog;
class RandomSource;
class TextConsole;
class WordList;

constexpr int pageSlots = 16;

// The page's place and colours, which the title screen sets up for it: the viewport rows, the
// aliases bright white on blue, the bars (rows 5 and 22) black on red, a sent slot's letter
// bright white on red.
constexpr int pageTopRow = 6, pageBottomRow = 22;
struct PageColours {
    colour::Colour foreground;
    colour::Colour background;
};
constexpr PageColours aliasColours{colour::brightWhite, colour::blue};
constexpr PageColours barColours{colour::black, colour::red};
constexpr PageColours markColours{colour::brightWhite, colour::red};

struct PageSlot {
    std::string aliasText;
    bool sent = false;  // set once the alias is in the output log
};

struct SelectionPage {
    std::array<PageSlot, pageSlots> slots;  // slot k (1-16) is slots[k - 1], on row k + 5
};

enum class Command { newPage, leave };

// Composes sixteen aliases into the page and shows them, then draws the red bar on row 22. Under
// `rules` each as they write it, those they rule out skipped.
void fillPage(TextConsole& console, SelectionPage& page, const WordList& words, RandomSource& random, NameRules& rules);
// The same without rules: the aliases as composed.
void fillPage(TextConsole& console, SelectionPage& page, const WordList& words, RandomSource& random);

// Reads keys and carries out send one and send all until a key asks for a new page or Esc. Each
// send that appends records is committed (commitSend) before the screen shows its marks; on a
// file, before any of them is drawn or flagged.
Command waitForCommand(TextConsole& console, SelectionPage& page, OutputLog& log);

// Draws slot k's letter and a blank in markColours at row k + 5.
void markSlot(TextConsole& console, int slot);

}  // namespace keldo
