#include "main/main_sequence.h"

#include "generator/alias.h"
#include "screens/title_screen.h"
#include "wordlist/list_encoding.h"

namespace keldo {

void mainSequence(Run& run, const Options& options) {
    run.location.step = 2;
    const ListSource source{.directory = ".", .file = options.listFile, .rules = {.lfEndsItems = options.lfEndsItems}};
    run.words = loadWordList(run.wordListFile, source);
    requirePairableWords(run.words, listShownAs(options));
    const TextEncoding encoding = guessEncoding(run.words);
    run.console.setTextEncoding(encoding);

    run.location.step = 3;
    const std::string outputFileName =
        openOutputLog(run.log, options.commandTail, run.wordListFile, run.consoleLines, encoding, options.append);

    run.location.step = 4;
    paintTitleScreen(run.console, run.words.count(), outputFileName, listTitleName(options));

    run.location.step = 5;
    run.seededAt = options.at.value_or(readTimeOfDay());
    seedFromClock(run.random, run.seededAt);

    for (;;) {
        run.location.step = 6;
        fillPage(run.console, run.page, run.words, run.random);
        ++run.location.pagesFilled;

        run.location.step = 7;
        if (waitForCommand(run.console, run.page, run.log) == Command::leave) break;
    }

    run.location.step = 8;
    run.outputFileName = outputFileName;
    closeOutputLog(run.log);
    run.console.setColours(15, 0);
    run.console.clearScreen();
    run.leftByEsc = true;
}

std::string listShownAs(const Options& options) {
    return options.listFile.empty() ? std::string(defaultListName) : options.listFile;
}

std::string listTitleName(const Options& options) {
    if (options.listFile.empty()) return defaultListName;
    const std::size_t slash = options.listFile.find_last_of('/');
    return slash == std::string::npos ? options.listFile : options.listFile.substr(slash + 1);
}

}  // namespace keldo
