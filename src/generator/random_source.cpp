#include "generator/random_source.h"

namespace keldo {

float RandomSource::nextFraction() { return 0.0f; }
std::int16_t RandomSource::drawWordNumber(std::int16_t) { return 1; }
void RandomSource::reseed(double) {}
TimeOfDay readTimeOfDay() { return {}; }
float seedValue(TimeOfDay) { return 0.0f; }
void seedFromClock(RandomSource&, TimeOfDay) {}

}  // namespace keldo
