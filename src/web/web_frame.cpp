// The page's frame: what runs before the main sequence, after it and in its place when something
// fails, for a page that runs one run after another. The ends are those every frame with a screen
// shares (run/screen_ends.h), with the page's own acts: the command line is the page's address;
// the report of a run error and its exit prompt are written over the screen, where DOS wrote
// them; the lines of standard error go beside it.
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/quoted.h"
#include "base/run_error.h"
#include "base/text_encoding.h"
#include "console/wait_ends.h"
#include "run/main_sequence.h"
#include "run/options.h"
#include "run/run_report.h"
#include "run/screen_ends.h"
#include "outputlog/output_log.h"
#include "outputlog/output_target.h"
#include "web/address_options.h"
#include "web/kept_file.h"
#include "web/page.h"
#include "web/page_words.h"
#include "web/stored_output.h"
#include "web/web_presenter.h"

namespace keldo {

namespace {

// Writes `text` over the screen from the cursor on, as a terminal shows it: CR LF ends a line, and
// a line end on the bottom row scrolls the whole screen.
void writeOverScreen(TextConsole& console, std::string_view text) {
    const ConsoleModel& model = console.model();
    const int row = model.cursorRow();
    const int column = model.cursorColumn() > screenColumns ? screenColumns : model.cursorColumn();
    console.setViewport(1, screenRows);
    console.moveCursor(row, column);
    for (;;) {
        const std::size_t lineEnd = text.find("\r\n");
        console.printText(text.substr(0, lineEnd));
        if (lineEnd == std::string_view::npos) return;
        console.printLine("");
        text.remove_prefix(lineEnd + 2);
    }
}

// The names a run's lines give: the word list's (in the working folder and as the user chose it),
// the block lists' likewise, and the output file's, as formed.
struct RunNames {
    ListNames list;
    std::vector<ListNames> blocks;
    std::string outputFile;
};

// Why the run cannot add to its output file, which the open refused, in the page's words: its
// records are in the other encoding than the list's, or it is not KELDO's.
std::string fileRefusal(const Run& run, const RunNames& names) {
    const std::string start = keptFileStart(names.outputFile);
    const std::string file = quotedName(names.outputFile);
    const std::string wayOn = " Start a new file, or use another name.\n";
    if (!beginsWithTheHeader(start)) return "keldo: " + file + " holds no KELDO aliases: the page adds none to it." + wayOn;
    const bool fileIsUtf8 = ruleLineEncoding(start) == TextEncoding::utf8;
    const std::string list = quotedName(names.list.own.empty() ? std::string_view(run.listName) : names.list.own);
    return "keldo: " + file + " holds aliases in " + (fileIsUtf8 ? "UTF-8" : "code page 437") + " and " + list + " is " +
           (fileIsUtf8 ? "code page 437" : "UTF-8") + ": its aliases would mix the two in one file." + wayOn;
}

// The ends of a run on the page: the report of a run error and its exit prompt written over the
// screen, where DOS wrote them, the lines of standard error beside it in the page's words, and the
// output file stored in the browser once the run has closed it.
class PageFrame final : public ScreenFrame {
public:
    // `stored` keeps the run's output file once there is a run; `names` outlives the frame.
    PageFrame(WebPresenter& presenter, std::optional<StoredOutput>& stored, const RunNames& names)
        : presenter_(presenter), stored_(stored), names_(names) {}

    // The start-up failure has no screen to be written over.
    void startUpFailed(std::string_view text) override { page::say(std::string(text) + "\n"); }
    // The page keeps its screen to the end of the run, the reports on it.
    void leaveScreen(Run&) override {}
    void report(Run& run, const RunError& failure) override {
        writeOverScreen(run.console, fatalReport(failure.number, run.location, run.listName));
        page::say(inPageWords(errorLine(failure), names_.list, names_.blocks));
    }
    void sayBeforeScreen(std::string_view lines) override {
        page::listHint(inPageWords(lines, names_.list, names_.blocks));
    }
    void refused(Run& run, const Refusal& refusal) override {
        // The open refuses only a file that the run cannot add to; the page offers a way on.
        if (run.location.step == Step::openOutputLog) {
            page::fileRefused(fileRefusal(run, names_));
            return;
        }
        page::say(inPageWords("keldo: " + refusal.message + "\n", names_.list, names_.blocks));
    }
    // The file as the run left it is stored when the run wrote to it: some alias was sent, or it
    // left by Esc, which writes the header of an empty file as it does on a disk. A run that the
    // page ended before it sent anything leaves the stored file as it was.
    void keepFiles(Run& run) override {
        if (run.log.path().empty() || (run.log.recordsWritten() == 0 && !run.leftByEsc)) return;
        stored_->store(run.log.path());
    }
    // Line end, the prompt, a pause, then one key typed after the pause.
    void exitPrompt(Run& run) override {
        writeOverScreen(run.console, "\r\n");
        writeOverScreen(run.console, exitPromptText);
        run.console.update();
        page::setState("prompt");
        page::pause(exitPromptPauseMs);
        presenter_.discardKeys();
        presenter_.announceWaitsAs("prompt");
        try {
            run.console.readKey();
        } catch (const InputExhausted&) {
            // The page started another run meanwhile: the prompt has its answer.
            return;
        }
        writeOverScreen(run.console, "\r\n");
    }

private:
    WebPresenter& presenter_;
    std::optional<StoredOutput>& stored_;
    const RunNames& names_;
};

std::string_view withoutBlanks(std::string_view text) {
    text = text.substr(0, text.find_first_of(std::string_view("\r\0", 2)));
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string_view() : text.substr(first, text.find_last_not_of(' ') + 1 - first);
}

// Why the page cannot keep the output file that `commandTail` names, as a line; empty when it can.
// The page keeps its files side by side in its working folder: a name in a folder, or out of it,
// would be a file the page cannot make or keep. A device (a name with a colon) is the program's to
// take or refuse.
std::string outputNameRefusal(std::string_view commandTail) {
    const std::string_view written = withoutBlanks(commandTail);
    if (written.find_first_of("/\\") == std::string_view::npos || written.find(':') != std::string_view::npos) return {};
    const std::string_view alone = written.substr(written.find_last_of("/\\") + 1);
    std::string line = "keldo: " + quotedName(written) + ": the page keeps its files by their names alone, in no folder";
    if (!alone.empty() && alone != "." && alone != "..") line += "; name the file without one, such as " + quotedName(alone);
    return line + "\n";
}

// The options that the page's own controls give: the key of the Key field, a --block for each
// block list chosen.
std::vector<std::string> controlArguments(const page::RunRequest& request) {
    std::vector<std::string> arguments;
    if (!request.key.empty()) arguments.push_back("--key=" + request.key);
    for (const page::BlockFile& block : request.blocks) arguments.push_back("--block=" + block.file);
    return arguments;
}

// Why the page cannot run the address's `query` with the options of its controls, `controls`, as
// a line; empty when it can, `options` then what they ask for.
std::string refusalOf(std::string_view query, const std::vector<std::string>& controls, Options& options) {
    const std::string modes =
        "keldo: the page shows the screen; count=, format=, stats, help and version are the command line's\n";
    // What the page takes only from its controls, or not at all, whatever its value.
    if (asksFor(query, OptionKey::format)) return modes;
    if (asksFor(query, OptionKey::block)) {
        return "keldo: the page reads the block lists you open with " + std::string(optionRow(OptionKey::block).pageControl) +
               ", not block=\n";
    }
    // The controls first: the address's out= ends its options.
    std::vector<std::string> arguments = controls;
    for (std::string& argument : argumentsFromQuery(query)) arguments.push_back(std::move(argument));
    const std::vector<std::string_view> views(arguments.begin(), arguments.end());
    // A page has no environment to ask for POSIX order: the options are taken as GNU takes them.
    std::variant<Options, UsageError> parsed = parseOptions(views, false);
    if (const UsageError* refusal = std::get_if<UsageError>(&parsed)) return "keldo: " + refusal->message + "\n";
    options = std::get<Options>(parsed);
    if (options.mode != Mode::screen) return modes;
    if (!options.listFile.empty()) return "keldo: the page reads the list you open or drop on it, not list=\n";
    return outputNameRefusal(options.commandTail);
}

// The options the address gives, with the list the user chose and the options of the page's
// controls; empty, after the page has said why and shown the address without the parameter that
// it cannot run, when it cannot run them.
std::optional<Options> runOptions(const page::RunRequest& request, const RunNames& names) {
    Options options;
    const std::vector<std::string> controls = controlArguments(request);
    const std::string line = refusalOf(request.query, controls, options);
    if (line.empty()) {
        options.listFile = request.listFile;
        return options;
    }
    // The first parameter whose leaving out mends the address (every out= of it, which make one
    // name together); the address without any when none does.
    const std::vector<QueryParameter> parameters = queryParameters(request.query);
    std::string parameter;
    std::string mended;
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        std::vector<QueryParameter> rest;
        for (std::size_t j = 0; j < parameters.size(); ++j) {
            if (j != i && !(parameters[i].name == "out" && parameters[j].name == "out")) rest.push_back(parameters[j]);
        }
        Options unused;
        if (refusalOf(queryOf(rest), controls, unused).empty()) {
            parameter = parameters[i].name + (parameters[i].valued ? "=" + parameters[i].value : "");
            mended = queryOf(rest);
            break;
        }
    }
    // A line about the address is in the command line's words, as the address is a command line;
    // one about what the page's controls give is in the page's.
    Options unused;
    const bool ofTheAddress = refusalOf(request.query, {}, unused) == line;
    page::addressRefused(ofTheAddress ? line : inPageWords(line, names.list, names.blocks), parameter, mended);
    return std::nullopt;
}

// One run shown through `presenter`, from the run-wide objects to the end it comes to.
void runThrough(WebPresenter& presenter, const Options& options, const RunNames& names) {
    const std::unique_ptr<Run> run(new (std::nothrow) Run(presenter));
    std::optional<StoredOutput> stored;
    if (run) {
        stored.emplace(run->log, run->console, presenter);
        run->console.setKeyWaitHook(*stored);
    }
    PageFrame frame(presenter, stored, names);
    const int code = runToItsEnd(run.get(), options, frame);
    if (code == 0 && run->leftByEsc) {
        // A run seeded from a key has no second to give again: its key gives its pages.
        page::runLeft(run->log.recordsWritten(), run->outputFileName, options.key ? "" : atOptionValue(run->seededAt));
    }
}

// The run the page asked for: its options, its output file taken for this tab, the run, and the
// file given back.
void runOnce(const page::RunRequest& request) {
    RunNames names{{request.listFile, request.listName}, {}, {}};
    for (const page::BlockFile& block : request.blocks) names.blocks.push_back({block.file, block.own});
    std::optional<Options> options = runOptions(request, names);
    if (!options) {
        page::setState("refused");
        return;
    }
    names.outputFile = formOutputFileName(options->commandTail);
    if (!page::takeOutputFile(names.outputFile, request.fresh)) return;
    struct Taken {
        ~Taken() { page::releaseOutputFile(); }
    } taken;
    // The page adds to the file it keeps, as --append does, whatever the address says: a reload, a
    // closed tab or another list loses no record sent. A file with its header alone, and one that
    // the user starts anew, is replaced from the run's first send.
    options->append = !request.fresh && holdsRecords(names.outputFile);
    WebPresenter presenter;
    runThrough(presenter, *options, names);
    page::setState("ended");
}

}  // namespace

}  // namespace keldo

int main() {
    ::mkdir(keldo::page::workingFolder, 0777);
    if (::chdir(keldo::page::workingFolder) != 0) return 1;
    for (;;) keldo::runOnce(keldo::page::nextRun());
}
