/*
 * Answers each key wait at once from the bytes in `keys_`.
 */
#include "console/headless_presenter.h"

#include "console/wait_ends.h"

namespace keldo {

KeyWait HeadlessPresenter::readKey(bool shown) {
    static_cast<void>(shown);
    if (keys_.empty()) throw InputExhausted{};
    // A 0 byte takes its follower along; left last, it goes alone.
    const std::size_t length = keys_[0] == '\0' && keys_.size() > 1 ? 2 : 1;
    KeyWait wait{KeyWait::End::key, keys_.substr(0, length)};
    keys_.erase(0, length);
    return wait;
}

}  // namespace keldo
