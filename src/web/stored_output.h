// The output file as the page keeps it: held for this tab from the run's first key on, and stored
// in the browser's storage whenever the run is about to wait for a key after sending, so that
// every record sent is kept even if the page is closed during the wait.
#pragma once

#include <cstdint>
#include <string>

#include "console/text_console.h"
#include "outputlog/output_log.h"
#include "web/web_presenter.h"

namespace keldo {

class StoredOutput final : public KeyWaitHook {
public:
    // Keeps `log`'s file, the run's log shown on `console` through `presenter`; all three
    // outlive it.
    StoredOutput(OutputLog& log, TextConsole& console, WebPresenter& presenter)
        : log_(log), console_(console), presenter_(presenter) {}

    // Before each key of the run: while the log is open, waits for this tab to hold the output
    // file before the first key is taken, the screen brought up to date meanwhile (a second tab
    // on the file shows it, and waits here); and when no key is typed already and records were
    // appended since they were last stored, writes the log out and stores the file. Throws
    // InputExhausted when the page ended the run instead.
    void beforeKey() override;

    // Has the page store the file at `path` as it is now. Raises error::diskFull when the browser
    // would not store it; from then on nothing more is stored, as a write-out that failed is not
    // tried again.
    void store(const std::string& path);

private:
    OutputLog& log_;
    TextConsole& console_;
    WebPresenter& presenter_;
    bool held_ = false;
    std::uint64_t recordsStored_ = 0;
    bool storeFailed_ = false;
};

}  // namespace keldo
