// The cell model drawn on the page: each row that changed goes to the page's script, which shows
// it in the sixteen colours with the glyphs of code page 437; the keys come from the page's key
// events, turned into a terminal's bytes and read by the console's own key decoder. Drawing and
// keys only: what the run keeps in the browser's storage is the frame's (stored_output.h).
#pragma once

#include <string>
#include <utility>

#include "console/console_model.h"
#include "console/key_decoder.h"
#include "console/presenter.h"

namespace keldo {

class WebPresenter final : public Presenter {
public:
    WebPresenter();

    // Draws the rows that changed since the last call and rings the bells printed meanwhile.
    void present(ConsoleModel& model) override;
    // Takes the oldest key; before it waits (no key typed yet) it draws the screen. Throws
    // InputExhausted when the page ends the run instead.
    std::string readKey(ConsoleModel& model) override;
    void handBack() override {}

    // Whether a key is typed already, so that readKey gives it without waiting (the key events
    // waiting are decoded until one gives a key). Throws InputExhausted when the page ends the
    // run instead.
    bool keyTyped();
    // Drops the keys typed so far, those half decoded included (the exit prompt's pause).
    void discardKeys();
    // What the page is told a key wait is: "key-wait" unless the frame says otherwise ("prompt").
    void announceWaitsAs(std::string state) { waitState_ = std::move(state); }

private:
    // Takes the oldest key event, waiting for one, into the decoder.
    void feedNextEvent();

    KeyDecoder decoder_;
    // The key the decoder gave that keyTyped() looked at, not yet taken.
    std::string typed_;
    ScreenCells shown_;
    bool drawn_ = false;
    std::string waitState_ = "key-wait";
};

}  // namespace keldo
