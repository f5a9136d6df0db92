#include "generator/random_source.h"

#include <cstring>
#include <ctime>

namespace keldo {

float RandomSource::nextFraction() { return static_cast<float>(step()) / 16777216.0f; }

void RandomSource::reseed(double v) {
    // The bits of the double as they lie in memory (what std::bit_cast gives, where it exists).
    std::uint64_t pattern;
    static_assert(sizeof pattern == sizeof v);
    std::memcpy(&pattern, &v, sizeof pattern);
    const std::uint32_t fold = static_cast<std::uint32_t>(((pattern >> 48) ^ (pattern >> 32)) & 0xFFFF);
    state_ = (fold << 8) | (state_ & 0xFF);
}

TimeOfDay readTimeOfDay() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    // The seeding counts on seconds 0 to 59, as the PC clock gives them; a leap second reads as 59.
    const int second = local.tm_sec > 59 ? 59 : local.tm_sec;
    return {local.tm_hour, local.tm_min, second, static_cast<int>(now.tv_nsec / 10000000)};
}

float seedValue(TimeOfDay time) {
    if (time.hundredths >= 50) ++time.second;
    if (time.second == 60) {
        time.second = 0;
        ++time.minute;
    }
    if (time.minute == 60) {
        time.minute = 0;
        ++time.hour;
    }
    // The digits hh, mm and ss side by side, read as one decimal number; the hour is not wrapped,
    // so just before midnight the value is 240000. Every value is exact in single precision.
    return static_cast<float>(time.hour * 10000 + time.minute * 100 + time.second);
}

void seedFromClock(RandomSource& random, TimeOfDay time) {
    random.reseed(static_cast<double>(seedValue(time)));
}

}  // namespace keldo
