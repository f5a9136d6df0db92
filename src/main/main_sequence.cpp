#include "main/main_sequence.h"

#include "base/quoted.h"
#include "generator/alias.h"
#include "screens/title_screen.h"
#include "wordlist/list_file.h"
#include "wordlist/list_encoding.h"

namespace keldo {

void mainSequence(Run& run, const Options& options) {
    run.location.step = Step::loadWordList;
    run.words = loadWordList(run.wordListFile, listSource(options));
    // The encoding before the pairs: a list that fails both is refused for its encoding (exit 2),
    // as in the batch modes.
    const TextEncoding encoding = chooseEncoding(run.words, options.encoding, listShownAs(options));
    requirePairableWords(run.words, listShownAs(options));
    run.console.setTextEncoding(encoding);

    run.location.step = Step::openOutputLog;
    // Whether the words are all ASCII matters only to an append; the scan of every word is not
    // made otherwise.
    const bool asciiRecords = options.append && isAscii(run.words);
    const std::string outputFileName =
        openOutputLog(run.log, options.commandTail, run.wordListFile, run.consoleLines,
                      RecordEncoding{encoding, asciiRecords}, options.append);

    run.location.step = Step::paintTitleScreen;
    paintTitleScreen(run.console, run.words.count(), outputFileName, listTitleName(options));

    run.location.step = Step::seedFromClock;
    run.seededAt = options.at.value_or(readTimeOfDay());
    seedFromClock(run.random, run.seededAt);

    for (;;) {
        run.location.step = Step::fillPage;
        fillPage(run.console, run.page, run.words, run.random);
        ++run.location.pagesFilled;

        run.location.step = Step::waitForCommand;
        if (waitForCommand(run.console, run.page, run.log) == Command::leave) break;
    }

    run.location.step = Step::exit;
    // The file as found on the disk, which may differ in case from the name as formed.
    run.outputFileName = run.log.path().empty() ? outputFileName : run.log.path();
    closeOutputLog(run.log);
    run.console.setColours(colour::brightWhite, colour::black);
    run.console.clearScreen();
    run.leftByEsc = true;
}

ListSource listSource(const Options& options) {
    return {.directory = ".", .file = options.listFile, .rules = {.lfEndsItems = options.lfEndsItems}};
}

std::string listShownAs(const Options& options) {
    return quotedName(options.listFile.empty() ? std::string(defaultListName) : options.listFile);
}

std::string listTitleName(const Options& options) {
    if (options.listFile.empty()) return defaultListName;
    const std::size_t slash = options.listFile.find_last_of('/');
    return slash == std::string::npos ? options.listFile : options.listFile.substr(slash + 1);
}

}  // namespace keldo
