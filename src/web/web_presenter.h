// The cell model drawn on the page: each row that changed goes to the page's script, which shows
// it in the sixteen colours with the glyphs of code page 437; the keys come from the page's key
// events, turned into a terminal's bytes and read by the console's own key decoder.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "console/console_model.h"
#include "console/key_decoder.h"
#include "console/presenter.h"

namespace keldo {

class OutputLog;

class WebPresenter final : public Presenter {
public:
    WebPresenter();

    // Draws the rows that changed since the last call and rings the bells printed meanwhile.
    void present(ConsoleModel& model) override;
    // Takes the oldest key. While the output log is open, the first key is taken once this tab
    // holds the output file. Before it waits (no key typed yet) it draws the screen and, when
    // records were appended since the last wait, writes out the output log and has the page store
    // the file, so that every record sent is kept even if the page is closed during the wait.
    // Throws InputExhausted when the page ends the run instead; raises error::diskFull when the
    // browser would not store the file.
    std::string readKey(ConsoleModel& model) override;
    void handBack() override {}

    // From now on the waits keep `log`'s file stored; `log` outlives the presenter's waits.
    void keepStored(OutputLog& log) { log_ = &log; }
    // Has the page store the output file at `path` as it is now. Raises error::diskFull when the
    // browser would not store it; from then on nothing more is stored, as a write-out that failed
    // is not tried again.
    void storeFile(const std::string& path);
    // Drops the keys typed so far, those half decoded included (the exit prompt's pause).
    void discardKeys();
    // What the page is told a key wait is: "key-wait" unless the frame says otherwise ("prompt").
    void announceWaitsAs(std::string state) { waitState_ = std::move(state); }

private:
    void storeRecords();

    KeyDecoder decoder_;
    ScreenCells shown_;
    bool drawn_ = false;
    OutputLog* log_ = nullptr;
    std::uint64_t recordsStored_ = 0;
    bool fileHeld_ = false;
    bool storeFailed_ = false;
    std::string waitState_ = "key-wait";
};

}  // namespace keldo
