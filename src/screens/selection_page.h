// The selection page: sixteen aliases labelled A to P in the viewport, and the key commands that
// send them to the output log.
#pragma once

#include <array>
#include <string>

namespace keldo {

class OutputLog;
class RandomSource;
class TextConsole;
class WordList;

constexpr int pageSlots = 16;

struct PageSlot {
    std::string aliasText;
    bool sent = false;  // the SentFlag: set once the alias is in the output log
};

struct SelectionPage {
    std::array<PageSlot, pageSlots> slots;  // slot k (1-16) is slots[k - 1], on screen row k + 5
};

enum class Command { newPage, leave };

// Composes sixteen aliases into the page and shows them, then draws the red bar on row 22.
void fillPage(TextConsole& console, SelectionPage& page, const WordList& words, RandomSource& random);

// Reads keys and carries out send one and send all until a key asks for a new page or Esc.
Command waitForCommand(TextConsole& console, SelectionPage& page, OutputLog& log);

// Draws slot k's letter and a blank in 15 on 4 at row k + 5.
void markSlot(TextConsole& console, int slot);

}  // namespace keldo
