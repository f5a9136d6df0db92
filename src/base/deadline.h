// The end of a wait that may be broken off and taken up again: what is left of it each time.
#pragma once

#include <time.h>

#include <chrono>

namespace keldo {

class Deadline {
public:
    // `timeoutMs` from now; a negative one never ends.
    explicit Deadline(int timeoutMs)
        : limited_(timeoutMs >= 0), end_(Clock::now() + std::chrono::milliseconds(limited_ ? timeoutMs : 0)) {}

    bool limited() const { return limited_; }
    // What is left, never negative; -1 for a deadline that never ends.
    int leftMs() const {
        if (!limited_) return -1;
        return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(left()).count());
    }
    // What is left as a timespec (meaningful only when limited()).
    timespec leftTimespec() const {
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left()).count();
        return {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    }

private:
    using Clock = std::chrono::steady_clock;
    Clock::duration left() const {
        const Clock::duration rest = end_ - Clock::now();
        return rest < Clock::duration::zero() ? Clock::duration::zero() : rest;
    }

    bool limited_;
    Clock::time_point end_;
};

}  // namespace keldo
