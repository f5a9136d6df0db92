#include "run/main_sequence.h"

#include <sys/stat.h>
#include <unistd.h>

#include "console/cp437.h"
#include "generator/alias.h"
#include "generator/key_seed.h"
#include "outputlog/output_target.h"
#include "run/name_options.h"
#include "run/list_warnings.h"
#include "screens/title_screen.h"
#include "wordlist/list_file.h"

namespace keldo {

namespace {

// A terminal in a UTF-8 locale shows the output file's name as the system names it, in UTF-8; a
// screen that goes to a file or a pipe, or to a terminal of another character set, gets the name
// as the list's text, so that its bytes go out as they are and nothing of another encoding joins
// them.
NameShownOn outputNameShownOn() {
    return localeIsUtf8() && ::isatty(STDOUT_FILENO) == 1 ? NameShownOn::unicodeTerminal : NameShownOn::listText;
}

}  // namespace

void mainSequence(Run& run, const Options& options) {
    run.listName = listTitleName(options);
    run.location.step = Step::loadWordList;
    // The load refuses a list that is not in the encoding chosen for it (exit 2) before the pairs
    // are looked at, as in the batch modes.
    run.words = loadWordList(run.wordListFile,
                             listSource(options, run.listInput.isOpen() ? run.listInput.fd() : STDIN_FILENO));
    if (run.beforeScreen != nullptr) {
        if (const std::string hint = listHint(run.words, listShownAs(options)); !hint.empty()) {
            run.beforeScreen->sayBeforeScreen(hint);
        }
    }
    requirePairableWords(run.words, listShownAs(options));
    if (asksForNaming(options)) {
        // From here a list that forms no alias forms none under the options.
        run.location.namingOptions = true;
        run.rules = checkedNamingRules(options, run.words, " ", listShownAs(options));
    }
    const TextEncoding encoding = run.words.textEncoding();
    run.console.setTextEncoding(encoding);

    run.location.step = Step::openOutputLog;
    const std::string outputFileName =
        openOutputLog(run.log, options.commandTail, run.wordListFile, run.consoleLines,
                      RecordEncoding{encoding, run.words.ascii() || options.ascii}, options.append, options.force);

    // The file as found on the disk, which may differ in case from the name as formed; a device:
    // its name as formed.
    const std::string foundName = run.log.path().empty() ? outputFileName : run.log.path();

    run.location.step = Step::paintTitleScreen;
    paintTitleScreen(run.console, run.words.count(), foundName, run.listName, outputNameShownOn());

    run.location.step = Step::seedFromClock;
    if (options.key) {
        seedFromKey(run.random, *options.key);
    } else {
        run.seededAt = options.at.value_or(readTimeOfDay());
        seedFromClock(run.random, run.seededAt);
    }

    for (;;) {
        run.location.step = Step::fillPage;
        try {
            fillPage(run.console, run.page, run.words, run.random, run.rules);
        } catch (RunError& failure) {
            nameTheList(failure, listShownAs(options));
            throw;
        }
        ++run.location.pagesFilled;

        run.location.step = Step::waitForCommand;
        if (waitForCommand(run.console, run.page, run.log) == Command::leave) break;
    }

    run.location.step = Step::exit;
    run.outputFileName = foundName;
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
    // The last part of a stream's name says nothing of it ("63" of /dev/fd/63).
    if (listIsStream(options)) return options.listFile;
    const std::size_t slash = options.listFile.find_last_of('/');
    return slash == std::string::npos ? options.listFile : options.listFile.substr(slash + 1);
}

}  // namespace keldo
