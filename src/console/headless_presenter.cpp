/*
 * Cuts the next key off the front of a queued string.
 */
#include "console/headless_presenter.h"

#include "console/wait_ends.h"

namespace keldo {

std::string HeadlessPresenter::readKey(ConsoleModel& model) {
    static_cast<void>(model);
    if (keys_.empty()) throw InputExhausted{};
    // A zero byte left last in the queue goes out alone.
    const std::size_t length = keys_[0] == '\0' && keys_.size() > 1 ? 2 : 1;
    std::string key = keys_.substr(0, length);
    keys_.erase(0, length);
    return key;
}

}  // namespace keldo
