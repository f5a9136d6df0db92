#include "screens/selection_page.h"

#include <string>

#include "console/text_console.h"
#include "generator/alias.h"
#include "naming/written_aliases.h"
#include "outputlog/output_log.h"

namespace keldo {

namespace {

constexpr std::uint8_t escape = 27;

char slotLetter(int slot) { return static_cast<char>('A' + slot - 1); }

void sendOne(TextConsole& console, SelectionPage& page, OutputLog& log, int slot) {
    PageSlot& entry = page.slots[static_cast<std::size_t>(slot - 1)];
    if (entry.sent) return;
    // Written and committed before it is marked: a failing write leaves the slot unmarked.
    appendAlias(log, entry.aliasText);
    commitSend(log);
    markSlot(console, slot);
    entry.sent = true;
}

// One send of every slot not sent yet. On a file every record is appended and committed before
// any slot is marked, so that a failing send leaves the page as it was. The screen devices, whose
// records are lines on the page itself, and the other devices keep the order of DOS: each slot
// marked, then its record appended. The marks show at the next key wait, after the commit.
void sendAll(TextConsole& console, SelectionPage& page, OutputLog& log) {
    bool sentAny = false;
    if (log.onOrdinaryFile()) {
        for (const PageSlot& entry : page.slots) {
            if (entry.sent) continue;
            appendAlias(log, entry.aliasText);
            sentAny = true;
        }
        if (sentAny) commitSend(log);
        for (int slot = 1; slot <= pageSlots; ++slot) {
            markSlot(console, slot);
            page.slots[static_cast<std::size_t>(slot - 1)].sent = true;
        }
        return;
    }
    for (int slot = 1; slot <= pageSlots; ++slot) {
        PageSlot& entry = page.slots[static_cast<std::size_t>(slot - 1)];
        markSlot(console, slot);
        if (!entry.sent) {
            appendAlias(log, entry.aliasText);
            entry.sent = true;
            sentAny = true;
        }
    }
    if (sentAny) commitSend(log);
}

Alias writtenAlias(const WordList& words, RandomSource& random, NameRules& rules) {
    const AliasWords written = composeWrittenAlias(words, random, rules).words;
    return {std::string(written.lead), std::string(written.tail)};
}

}  // namespace

void fillPage(TextConsole& console, SelectionPage& page, const WordList& words, RandomSource& random) {
    NameRules none;
    fillPage(console, page, words, random, none);
}

void fillPage(TextConsole& console, SelectionPage& page, const WordList& words, RandomSource& random, NameRules& rules) {
    console.setColours(aliasColours.foreground, aliasColours.background);
    console.clearViewport();
    console.printLine("");
    for (int slot = 1; slot <= pageSlots; ++slot) {
        const Alias alias = rules.none() ? composeAlias(words, random) : writtenAlias(words, random, rules);
        console.printText(std::string(1, slotLetter(slot)));
        console.printText("            ");
        console.printText(alias.lead);
        console.printText(" ");
        console.printLine(alias.tail);
        PageSlot& entry = page.slots[static_cast<std::size_t>(slot - 1)];
        entry.aliasText = alias.text();
        entry.sent = false;
    }
    // The line end after slot P scrolled the empty first row away; the bar goes on the last row.
    console.setColours(barColours.foreground, barColours.background);
    console.printText(std::string(screenColumns, ' '));
}

Command waitForCommand(TextConsole& console, SelectionPage& page, OutputLog& log) {
    for (;;) {
        // A key text is never empty: the console waits until a key has one.
        const std::string key = console.readKey();
        const auto code = static_cast<std::uint8_t>(key[0]);
        int letter = 0;
        if (code >= 'A' && code <= 'Z') {
            letter = code - 64;
        } else if (code >= 'a' && code <= 'z') {
            letter = code - 96;
        } else if (code == escape) {
            return Command::leave;
        } else {
            return Command::newPage;
        }
        // Q to Y are 17 to 25. Past this line the letter is 1 to 16 (A to P) or 26 (Z), so the
        // last branch is Z alone.
        if (letter >= 17 && letter <= 25) return Command::newPage;
        if (letter <= pageSlots) {
            sendOne(console, page, log, letter);
        } else {
            sendAll(console, page, log);
        }
    }
}

void markSlot(TextConsole& console, int slot) {
    console.moveCursor(pageTopRow + slot - 1, 1);
    console.setColours(markColours.foreground, markColours.background);
    console.printText(std::string(1, slotLetter(slot)));
    // This covers the first of the twelve blanks after the letter, so the alias stays as drawn.
    console.printText(" ");
}

}  // namespace keldo
