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

    void present(ConsoleModel& model) override { static_cast<void>(model); }
    std::string readKey(ConsoleModel& model) override;
    void handBack() override {}

private:
    std::string keys_;
};

}  // namespace keldo
