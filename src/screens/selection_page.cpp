#include "screens/selection_page.h"

#include "console/text_console.h"

namespace keldo {

void fillPage(TextConsole&, SelectionPage&, const WordList&, RandomSource&) {}
Command waitForCommand(TextConsole&, SelectionPage&, OutputLog&) { return Command::leave; }
void markSlot(TextConsole&, int) {}

}  // namespace keldo
