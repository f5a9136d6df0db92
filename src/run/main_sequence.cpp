#include "run/main_sequence.h"

#include <sys/stat.h>
#include <unistd.h>

#include "generator/alias.h"
#include "outputlog/output_target.h"
#include "run/list_warnings.h"
#include "screens/title_screen.h"
#include "wordlist/list_file.h"

namespace keldo {

void mainSequence(Run& run, const Options& options) {
    run.location.step = Step::loadWordList;
    // The load refuses a list that is not in the encoding chosen for it (exit 2) before the pairs
    // are looked at, as in the batch modes.
    run.words = loadWordList(run.wordListFile,
                             listSource(options, run.listInput.isOpen() ? run.listInput.fd() : STDIN_FILENO));
    if (run.sayBeforeScreen != nullptr) {
        if (const std::string hint = listHint(run.words, listShownAs(options)); !hint.empty()) run.sayBeforeScreen(hint);
    }
    requirePairableWords(run.words, listShownAs(options));
    const TextEncoding encoding = run.words.textEncoding();
    run.console.setTextEncoding(encoding);

    run.location.step = Step::openOutputLog;
    const std::string outputFileName =
        openOutputLog(run.log, options.commandTail, run.wordListFile, run.consoleLines,
                      RecordEncoding{encoding, run.words.ascii()}, options.append);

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

void closeOpenFiles(Run& run) {
    if (run.log.isOpen()) closeOutputLog(run.log);
    run.wordListFile.close();
}

ListSource listSource(const Options& options, int standardInput) {
    return {.directory = ".",
            .file = options.listFile,
            .stream = listReadsStandardInput(options) ? standardInput : -1,
            .rules = {.lfEndsItems = options.lfEndsItems},
            .encoding = options.encoding};
}

bool listReadsStandardInput(const Options& options) {
    if (options.listFile == "-") return true;
    if (options.listFile.empty()) return false;
    // A name of standard input's own file, pipe or terminal (/dev/stdin, /dev/fd/0) reads it too:
    // the keys of a screen run cannot come from where the list does, a redirected file included.
    struct stat named {}, input {};
    return ::stat(options.listFile.c_str(), &named) == 0 && ::fstat(STDIN_FILENO, &input) == 0 &&
           named.st_dev == input.st_dev && named.st_ino == input.st_ino;
}

// The name alone: whether the list reads standard input, which takes a look at the file, does not
// change it.
std::string listShownAs(const Options& options) {
    ListSource named;
    named.file = options.listFile;
    return shownAs(named);
}

std::string listTitleName(const Options& options) {
    if (options.listFile.empty()) return defaultListName;
    if (options.listFile == "-") return "stdin";
    const std::size_t slash = options.listFile.find_last_of('/');
    return slash == std::string::npos ? options.listFile : options.listFile.substr(slash + 1);
}

}  // namespace keldo
