// The run's only source of chance: a 24-bit linear congruential generator, seeded once from the
// local time of day to the whole second.
#pragma once

#include <cstdint>
#include <utility>

namespace keldo {

class RandomSource {
public:
    std::uint32_t state() const { return state_; }
    void setState(std::uint32_t state) { state_ = state & 0xFFFFFF; }

    // Steps once and gives the new state as a fraction x / 2^24 (exact in single precision).
    float nextFraction();
    // Steps once and gives a word number 1 .. n (1 when n is 0 or 1): floor(x * n / 2^24) + 1,
    // for any n below 2^24.
    std::int32_t drawWordNumber(std::int32_t n) { return wordNumber(step(), n); }
    // Two draws in a row, exactly as two calls of drawWordNumber. The second state is computed
    // from the first one's start, so that a long run of rejected pairs waits on one step per pair.
    std::pair<std::int32_t, std::int32_t> drawWordNumbers(std::int32_t n) {
        const std::uint32_t first = (state_ * multiplier + increment) & 0xFFFFFF;
        state_ = (state_ * doubleMultiplier + doubleIncrement) & 0xFFFFFF;
        return {wordNumber(first, n), wordNumber(state_, n)};
    }
    // Folds bits 48-63 and 32-47 of v's double pattern into bits 8-23; bits 0-7 kept; no step.
    void reseed(double v);

    // The step passes through all 2^24 states before it repeats.
    static constexpr std::uint32_t period = 1u << 24;

private:
    static constexpr std::uint32_t multiplier = 16598013;
    static constexpr std::uint32_t increment = 12820163;
    // Two steps in one: x <- (x * a^2 + (a * c + c)) mod 2^24.
    static constexpr std::uint32_t doubleMultiplier = multiplier * multiplier;
    static constexpr std::uint32_t doubleIncrement = multiplier * increment + increment;

    // floor(x * n / 2^24) + 1 in exact integer arithmetic; the product needs up to 48 bits.
    static std::int32_t wordNumber(std::uint32_t x, std::int32_t n) {
        return static_cast<std::int32_t>(((static_cast<std::int64_t>(x) * n) >> 24) + 1);
    }

    // x <- (x * multiplier + increment) mod 2^24; wrapping 32-bit arithmetic keeps the low 24
    // bits exact. Gives the new state.
    std::uint32_t step() {
        state_ = (state_ * multiplier + increment) & 0xFFFFFF;
        return state_;
    }

    std::uint32_t state_ = 0x050000;
};

// The local time of day as the seeding reads it.
struct TimeOfDay {
    int hour = 0;
    int minute = 0;
    int second = 0;
    int hundredths = 0;
};

// Reads the host's local time of day with hundredths of a second.
TimeOfDay readTimeOfDay();

// The seed value for a time of day: rounded to the second, read as the six digits hhmmss.
float seedValue(TimeOfDay time);

// Reseeds `random` from `time` (the clock's reading unless a test gives one).
void seedFromClock(RandomSource& random, TimeOfDay time = readTimeOfDay());

}  // namespace keldo
