// The console drawn on the page: each row that an update changed goes to the page's script, which
// shows it in the sixteen colours with the glyphs of code page 437; the keys come from the page's key
// events, turned into a terminal's bytes and read by the console's own key decoder. Drawing and
// keys only: what the run keeps in the browser's storage is the frame's (stored_output.h).
#pragma once

#include <string>
#include <utility>

#include "console/key_decoder.h"
#include "console/presenter.h"

namespace keldo {

class WebPresenter final : public Presenter {
public:
    WebPresenter();

    // Draws each row that `update` changed, whole, and rings its bells.
    void show(const ScreenUpdate& update) override;
    // Takes the oldest key; before it waits (no key typed yet) the screen is shown. Throws
    // InputExhausted when the page ends the run instead.
    KeyWait readKey(bool shown) override;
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
    std::string waitState_ = "key-wait";
};

}  // namespace keldo
