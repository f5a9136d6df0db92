// A presenter that shows nothing and gives the keys it was handed, in order: screen tests run the
// console through it and read the cell model.
#pragma once

#include <string>
#include <string_view>

#include "console/presenter.h"

namespace keldo {

class HeadlessPresenter final : public Presenter {
public:
    // Key texts for readKey to give, in order (a zero byte takes the byte after it as its scan
    // code); once they run out readKey throws InputExhausted.
    void queueKeys(std::string_view keyTexts) { keys_ += keyTexts; }

    void show(const ScreenUpdate& update) override { static_cast<void>(update); }
    // The next key queued, whether or not the screen is shown: nothing is.
    KeyWait readKey(bool shown) override;
    void handBack() override {}

private:
    std::string keys_;
};

}  // namespace keldo
