#include "main/main_sequence.h"

#include "generator/alias.h"
#include "screens/title_screen.h"
#include "wordlist/list_encoding.h"

namespace keldo {

void mainSequence(Run& run, std::string_view commandTail) {
    run.location.step = 2;
    run.words = loadWordList(run.wordListFile);
    requirePairableWords(run.words);
    const TextEncoding encoding = guessEncoding(run.words);
    run.console.setTextEncoding(encoding);

    run.location.step = 3;
    const std::string outputFileName =
        openOutputLog(run.log, commandTail, run.wordListFile, run.consoleLines, encoding);

    run.location.step = 4;
    paintTitleScreen(run.console, run.words.count(), outputFileName);

    run.location.step = 5;
    seedFromClock(run.random);

    for (;;) {
        run.location.step = 6;
        fillPage(run.console, run.page, run.words, run.random);
        ++run.location.pagesFilled;

        run.location.step = 7;
        if (waitForCommand(run.console, run.page, run.log) == Command::leave) break;
    }

    run.location.step = 8;
    closeOutputLog(run.log);
    run.console.setColours(15, 0);
    run.console.clearScreen();
}

}  // namespace keldo
