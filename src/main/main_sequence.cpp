#include "main/main_sequence.h"

#include "generator/alias.h"
#include "screens/title_screen.h"
#include "wordlist/list_encoding.h"

namespace keldo {

void mainSequence(Run& run, std::string_view commandTail) {
    run.location.step = Step::loadWordList;
    run.words = loadWordList(run.wordListFile);
    requirePairableWords(run.words);
    const TextEncoding encoding = guessEncoding(run.words);
    run.console.setTextEncoding(encoding);

    run.location.step = Step::openOutputLog;
    const std::string outputFileName =
        openOutputLog(run.log, commandTail, run.wordListFile, run.consoleLines, encoding);

    run.location.step = Step::paintTitleScreen;
    paintTitleScreen(run.console, run.words.count(), outputFileName);

    run.location.step = Step::seedFromClock;
    seedFromClock(run.random);

    for (;;) {
        run.location.step = Step::fillPage;
        fillPage(run.console, run.page, run.words, run.random);
        ++run.location.pagesFilled;

        run.location.step = Step::waitForCommand;
        if (waitForCommand(run.console, run.page, run.log) == Command::leave) break;
    }

    run.location.step = Step::exit;
    closeOutputLog(run.log);
    run.console.setColours(colour::brightWhite, colour::black);
    run.console.clearScreen();
}

}  // namespace keldo
