/*
 * Joins the cell model to a presenter that is made on first use. Drawing calls change the model,
 * and prints also pass their text to the presenter at once. Changed cells wait until readKey(),
 * update() or handBack() sends them. Once the presenter is handed back, no more cells go out.
 */
#include "console/text_console.h"

#include <utility>

#include "base/run_error.h"
#include "console/utf8_text.h"

namespace keldo {

TextConsole::TextConsole(PresenterChoice choose) : choose_(std::move(choose)) {}
TextConsole::TextConsole(Presenter& presenter) : presenter_(&presenter) {}
TextConsole::~TextConsole() { handBack(); }

Presenter& TextConsole::takeOver() {
    if (presenter_ == nullptr) {
        owned_ = choose_();
        presenter_ = owned_.get();
    }
    return *presenter_;
}

void TextConsole::setColours(int foreground, int background) {
    takeOver();
    model_.setColours(foreground, background);
}

void TextConsole::clearScreen() {
    takeOver();
    model_.clearScreen();
}

void TextConsole::clearViewport() {
    takeOver();
    model_.clearViewport();
}

void TextConsole::setViewport(int top, int bottom) {
    takeOver();
    model_.setViewport(top, bottom);
}

void TextConsole::moveCursor(int row) {
    takeOver();
    model_.moveCursor(row);
}

void TextConsole::moveCursor(int row, int column) {
    takeOver();
    model_.moveCursor(row, column);
}

void TextConsole::printText(std::string_view text) {
    takeOver();
    model_.printText(text);
    afterPrint();
}

void TextConsole::printLine(std::string_view text) {
    takeOver();
    model_.printLine(text);
    afterPrint();
}

void TextConsole::printInteger(std::int32_t value) {
    takeOver();
    model_.printInteger(value);
    afterPrint();
}

void TextConsole::setTextEncoding(TextEncoding encoding) { model_.setTextEncoding(encoding); }

std::string_view TextConsole::leadingCells(std::string_view text, std::size_t cells) const {
    // The qualified name reaches the free function; unqualified, the call would find this member
    // again.
    if (model_.textEncoding() == TextEncoding::utf8) return keldo::leadingCells(text, cells);
    return text.substr(0, cells);
}

void TextConsole::afterPrint() {
    // Taken whether or not the presenter manages to send it.
    struct ClearPrinted {
        ConsoleModel& model;
        ~ClearPrinted() { model.clearPrintedText(); }
    } clear{model_};
    presenter_->printed(model_.printedText(), model_.textEncoding());
}

// The hook runs once per key, not once per pass. With no key typed, the first pass ends with
// End::show, update() sends the changes, and the second pass, with `shown` true, can block. A key
// typed ahead returns on the first pass with nothing sent.
std::string TextConsole::readKey() {
    Presenter& presenter = takeOver();
    if (keyWaitHook_ != nullptr) keyWaitHook_->beforeKey();
    bool shown = false;
    for (;;) {
        KeyWait wait = presenter.readKey(shown);
        if (wait.end == KeyWait::End::key) return std::move(wait.key);
        if (wait.end == KeyWait::End::showAnew) shown_.forget();
        update();
        shown = true;
    }
}

void TextConsole::update() {
    if (!handedBack_) showChanges(takeOver());
}

void TextConsole::showChanges(Presenter& presenter) {
    // A presenter without cells leaves shown_ untouched and gets an empty change list, but still
    // its bells.
    ScreenUpdate update = presenter.drawsCells() ? shown_.update(model_.cells(), model_.takeBells())
                                                 : ScreenUpdate{model_.cells(), {}, false, model_.takeBells()};
    update.viewportBottom = model_.viewportBottom();
    presenter.show(update);
}

void TextConsole::handBack() {
    // With no presenter made, the destructor must not make one just to hand it back.
    if (presenter_ == nullptr || handedBack_) return;
    // Set first, so a second call returns at once even if showing throws; update() would now do
    // nothing, hence the direct showChanges().
    handedBack_ = true;
    try {
        showChanges(*presenter_);
    } catch (const RunError&) {
        // Standard output is gone: nothing more can reach it.
    }
    presenter_->handBack();
}

}  // namespace keldo
