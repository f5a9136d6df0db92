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

#include "base/run_error.h"
#include "console/wait_ends.h"
#include "run/main_sequence.h"
#include "run/options.h"
#include "run/run_report.h"
#include "run/screen_ends.h"
#include "outputlog/output_log.h"
#include "outputlog/output_target.h"
#include "web/address_options.h"
#include "web/page.h"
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

// The ends of a run on the page: the report of a run error and its exit prompt written over the
// screen, where DOS wrote them, the lines of standard error beside it, and the output file stored
// in the browser once the run has closed it.
class PageFrame final : public ScreenFrame {
public:
    // `stored` keeps the run's output file once there is a run.
    PageFrame(WebPresenter& presenter, std::optional<StoredOutput>& stored) : presenter_(presenter), stored_(stored) {}

    // The start-up failure has no screen to be written over.
    void startUpFailed(std::string_view text) override { page::say(std::string(text) + "\n"); }
    // The page keeps its screen to the end of the run, the reports on it.
    void leaveScreen(Run&) override {}
    void report(Run& run, const RunError& failure) override {
        writeOverScreen(run.console, fatalReport(failure.number, run.location, run.listName));
        page::say(errorLine(failure));
    }
    void refused(Run&, const Refusal& refusal) override { page::say("keldo: " + refusal.message + "\n"); }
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
};

// The options the address gives, with the list the user chose; empty, after saying why, when the
// page cannot run them.
std::optional<Options> runOptions(const page::RunRequest& request) {
    const std::vector<std::string> arguments = argumentsFromQuery(request.query);
    const std::vector<std::string_view> views(arguments.begin(), arguments.end());
    // A page has no environment to ask for POSIX order: the options are taken as GNU takes them.
    std::variant<Options, UsageError> parsed = parseOptions(views, false);
    if (const UsageError* refusal = std::get_if<UsageError>(&parsed)) {
        page::say("keldo: " + refusal->message + "\n");
        return std::nullopt;
    }
    Options& options = std::get<Options>(parsed);
    if (options.mode != Mode::screen) {
        page::say("keldo: the page shows the screen; count=, stats, help and version are the command line's\n");
        return std::nullopt;
    }
    if (!options.listFile.empty()) {
        page::say("keldo: the page reads the list you open or drop on it, not list=\n");
        return std::nullopt;
    }
    options.listFile = request.listFile;
    return options;
}

// One run shown through `presenter`, from the run-wide objects to the end it comes to.
void runThrough(WebPresenter& presenter, const Options& options) {
    const std::unique_ptr<Run> run(new (std::nothrow) Run(presenter));
    std::optional<StoredOutput> stored;
    if (run) {
        stored.emplace(run->log, run->console, presenter);
        // What the run says of its list before the screen (a list that is not text) goes beside it.
        run->sayBeforeScreen = page::say;
        run->console.setKeyWaitHook(*stored);
    }
    PageFrame frame(presenter, stored);
    const int code = runToItsEnd(run.get(), options, frame);
    if (code == 0 && run->leftByEsc) {
        page::runLeft(run->log.recordsWritten(), run->outputFileName, atOptionValue(run->seededAt));
    }
}

// The run the page asked for: its options, its output file taken for this tab, the run, and the
// file given back.
void runOnce(const page::RunRequest& request) {
    const std::optional<Options> options = runOptions(request);
    if (!options) {
        page::setState("refused");
        return;
    }
    if (!page::takeOutputFile(formOutputFileName(options->commandTail), options->append)) return;
    struct Taken {
        ~Taken() { page::releaseOutputFile(); }
    } taken;
    WebPresenter presenter;
    runThrough(presenter, *options);
    page::setState("ended");
}

}  // namespace

}  // namespace keldo

int main() {
    ::mkdir(keldo::page::workingFolder, 0777);
    if (::chdir(keldo::page::workingFolder) != 0) return 1;
    for (;;) keldo::runOnce(keldo::page::nextRun());
}
