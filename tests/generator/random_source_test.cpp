/*
 * Checks the random numbers against worked values: a clock time is folded into a 24-bit state,
 * each draw steps that state once, and the new state becomes a fraction or a word number. Expected
 * values are tables of exact states, so a wrong bit shows at the step where it arises. The edge
 * cases run the step backwards, to place a source one step before a chosen state. Copies of a
 * source continue independently, which lets several kinds of draw be compared from one starting
 * point.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "generator/random_source.h"

namespace keldo {
namespace {

// One step is state * multiplier + increment, modulo 2^24. The multiplier must stay odd: an even
// one has no inverse modulo a power of two, and stateBefore could not undo a step.
constexpr std::uint32_t stepMultiplier = 16598013;
constexpr std::uint32_t stepIncrement = 12820163;

// The state whose step leads to `after`, so that a test can name the state a draw is taken from.
std::uint32_t stateBefore(std::uint32_t after) {
    // An odd number times itself is 1 modulo 8, so the multiplier starts as its own inverse in the
    // low 3 bits. The rounds give 6, 12, 24 and then more bits, enough for a 24-bit state.
    std::uint32_t inverse = stepMultiplier;  // Newton's iteration doubles the correct low bits each time
    for (int i = 0; i < 5; ++i) inverse *= 2 - stepMultiplier * inverse;
    // The subtraction may wrap below zero harmlessly: unsigned arithmetic is modulo 2^32, a
    // multiple of 2^24, so the mask still leaves the right state.
    return ((after - stepIncrement) * inverse) & 0xFFFFFF;
}

RandomSource sourceAt(std::uint32_t state) {
    RandomSource random;
    random.setState(state);
    return random;
}

TEST(RandomSource, StartsAt0x050000) { EXPECT_EQ(RandomSource().state(), 0x050000u); }

// Six steps after seeding at 12:34:56.20: the state, its fraction, and the word number drawn
// there for four counts.
TEST(RandomSource, StepsAfterTheSeed123456) {
    struct Row {
        std::uint32_t state;
        double fraction;
        int drawn[4];
    };
    constexpr std::int16_t counts[4] = {10, 100, 1000, 16383};
    constexpr Row rows[] = {
        {0x0CA4C3, 0.049389064, {1, 5, 50, 810}},
        {0x187C7A, 0.095649362, {1, 10, 96, 1568}},
        {0x1C9155, 0.111592591, {2, 12, 112, 1829}},
        {0x097EC4, 0.037090540, {1, 4, 38, 608}},
        {0x073277, 0.028113782, {1, 3, 29, 461}},
        {0xB0A35E, 0.689992785, {7, 69, 690, 11305}},
    };
    RandomSource seeded;
    seedFromClock(seeded, {12, 34, 56, 20});
    ASSERT_EQ(seeded.state(), 0x64FE00u);

    RandomSource fractions = seeded;
    // One copy for each count, since a draw moves the state on; all four then stay level with
    // `fractions`.
    RandomSource draws[4] = {seeded, seeded, seeded, seeded};
    for (int step = 0; step < 6; ++step) {
        const Row& row = rows[step];
        SCOPED_TRACE(testing::Message() << "step " << step + 1);
        const float fraction = fractions.nextFraction();
        EXPECT_EQ(fractions.state(), row.state);
        // The table gives nine decimals, so the tolerance is half a unit in the last one.
        EXPECT_NEAR(fraction, row.fraction, 5e-10);
        // A 24-bit state fits a float's significand, so scaling back by 2^24 must return it
        // without loss.
        EXPECT_EQ(static_cast<double>(fraction) * 16777216.0, row.state) << "fraction not exact";
        for (int c = 0; c < 4; ++c) {
            // A word number is the whole part of n * state / 2^24, plus 1: 0x0CA4C3 with n = 100
            // gives 4.94, hence word 5.
            EXPECT_EQ(draws[c].drawWordNumber(counts[c]), row.drawn[c]) << "n = " << counts[c];
            EXPECT_EQ(draws[c].state(), row.state) << "n = " << counts[c];
        }
    }
}

TEST(RandomSource, SeedsFromTheRoundedTimeOfDay) {
    struct Case {
        TimeOfDay time;
        float seed;
        std::uint64_t pattern;
        std::uint32_t state;
    };
    // The seed is the time read as the digits hhmmss, after rounding to the second with carries:
    // 12:34:59.50 gives 123500, and the last half second of the day gives 240000, not 0. The state
    // is the XOR of the pattern's top two 16-bit halves, shifted left by 8: 0x40FE ^ 0x2400 =
    // 0x64FE. Different times can meet in one state, as 40 and 10241 do.
    const Case cases[] = {
        {{12, 34, 56, 20}, 123456, 0x40FE240000000000, 0x64FE00},
        {{12, 34, 56, 49}, 123456, 0x40FE240000000000, 0x64FE00},
        {{12, 34, 56, 50}, 123457, 0x40FE241000000000, 0x64EE00},
        {{12, 34, 59, 50}, 123500, 0x40FE26C000000000, 0x663E00},
        {{12, 59, 59, 99}, 130000, 0x40FFBD0000000000, 0xFDFF00},
        {{23, 59, 59, 49}, 235959, 0x410CCDB800000000, 0x8CB400},
        {{23, 59, 59, 50}, 240000, 0x410D4C0000000000, 0x0D0D00},
        {{9, 5, 7, 0}, 90507, 0x40F618B000000000, 0x584600},
        {{0, 0, 40, 0}, 40, 0x4044000000000000, 0x404400},
        {{1, 2, 41, 0}, 10241, 0x40C4008000000000, 0x404400},
        {{0, 0, 0, 49}, 0, 0x0000000000000000, 0x000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.time.hour << ":" << c.time.minute << ":" << c.time.second
                                        << "." << c.time.hundredths);
        EXPECT_EQ(seedValue(c.time), c.seed);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(static_cast<double>(seedValue(c.time))), c.pattern);
        RandomSource random;
        seedFromClock(random, c.time);
        EXPECT_EQ(random.state(), c.state);
    }
}

TEST(RandomSource, SeedZeroStartsTheSequenceAtTheIncrement) {
    RandomSource random;
    seedFromClock(random, {0, 0, 0, 0});
    ASSERT_EQ(random.state(), 0u);
    RandomSource fraction = random;
    EXPECT_EQ(fraction.nextFraction(), 12820163.0f / 16777216.0f);
    EXPECT_EQ(fraction.state(), 0xC39EC3u);
    // 12820163 / 2^24 is about 0.764; times 10 that is 7.64, so word 8.
    EXPECT_EQ(random.drawWordNumber(10), 8);
}

TEST(RandomSource, ReseedReplacesBits8To23AndDoesNotStep) {
    RandomSource random = sourceAt(0x1234AB);
    random.reseed(0.0);
    // The low byte AB outlives a reseed, so the state after one depends on the draws before it as
    // well as on the time.
    EXPECT_EQ(random.state(), 0x0000ABu);

    // Bits 0-31 of the pattern play no part.
    random.reseed(std::bit_cast<double>(std::uint64_t{0x40FE2400FFFFFFFF}));
    EXPECT_EQ(random.state(), 0x64FEABu);

    // A negative value: the sign bit is bit 15 of the fold.
    random.reseed(-123456.0);
    EXPECT_EQ(random.state(), 0xE4FEABu);
}

TEST(RandomSource, DrawsExactlyAtTheEdges) {
    struct Case {
        std::uint32_t stateAfterStep;
        std::int32_t n;
        std::int32_t drawn;
    };
    // With n = 0 the product is 0 and the draw still gives 1, so a result of 1 does not show that
    // a word exists.
    const Case cases[] = {
        {0xFFFFFF, 16383, 16383},  // the fraction never reaches 1
        // The largest list: the product needs 48 bits, and every number is drawn from one state.
        {0xFFFFFF, 16777215, 16777215},
        {0x800000, 16777215, 8388608},
        {0x000002, 16777215, 2},
        {0x000001, 16777215, 1},
        {0xABCDEF, 16777215, 11259375},
        {0xFFFFFF, 16384, 16384},
        {0xFFFFFF, 2, 2},
        {0x000000, 16383, 1},
        {855638, 1000, 51},  // the product rounded to single precision first would give 52
        {0xFFFFFF, 1, 1},
        {0xFFFFFF, 0, 1},
        {0x800000, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << std::hex << c.stateAfterStep << std::dec << ", n = " << c.n);
        RandomSource random = sourceAt(stateBefore(c.stateAfterStep));
        EXPECT_EQ(random.drawWordNumber(c.n), c.drawn);
        EXPECT_EQ(random.state(), c.stateAfterStep) << "every draw steps once, whatever n is";
    }
}

TEST(RandomSource, DrawsAPairExactlyAsTwoSingleDraws) {
    constexpr std::int32_t counts[] = {0, 1, 2, 10, 1000, 16383, 16384, 1000003, 16777215};
    for (const std::int32_t n : counts) {
        RandomSource paired = sourceAt(0x64FE00 + n);
        RandomSource single = paired;
        for (int i = 0; i < 10000; ++i) {
            const auto [r1, r2] = paired.drawWordNumbers(n);
            // Two separate statements fix the order of the draws; as operands of one expression
            // they could be evaluated either way round.
            const std::int32_t s1 = single.drawWordNumber(n);
            const std::int32_t s2 = single.drawWordNumber(n);
            // Stops at the first difference, because once the states part the later pairs would
            // only repeat the failure.
            ASSERT_EQ(r1, s1) << "n = " << n << ", pair " << i;
            ASSERT_EQ(r2, s2) << "n = " << n << ", pair " << i;
            ASSERT_EQ(paired.state(), single.state()) << "n = " << n << ", pair " << i;
        }
    }
}

// The bound on rejected attempts rests on this: one cycle through all 2^24 states.
TEST(RandomSource, PassesThroughEveryStateBeforeRepeating) {
    RandomSource random = sourceAt(0x050000);
    std::uint32_t steps = 0;
    do {
        random.nextFraction();
        // The next state depends on the current one alone, so a first return after exactly 2^24
        // steps means that no state was missed or met twice. The limit ends the loop one step past
        // the period if the start never comes back, and the count then fails the check.
        ++steps;
    } while (random.state() != 0x050000 && steps <= RandomSource::period);
    EXPECT_EQ(steps, RandomSource::period);
}

TEST(TimeOfDay, ReadsTheHostClockInRange) {
    // The time itself can't be foreseen, so only the range of each field is checked.
    const TimeOfDay now = readTimeOfDay();
    EXPECT_GE(now.hour, 0);
    EXPECT_LE(now.hour, 23);
    EXPECT_GE(now.minute, 0);
    EXPECT_LE(now.minute, 59);
    EXPECT_GE(now.second, 0);
    EXPECT_LE(now.second, 59);
    EXPECT_GE(now.hundredths, 0);
    EXPECT_LE(now.hundredths, 99);
}

}  // namespace
}  // namespace keldo
