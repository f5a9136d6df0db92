// Composition speed on everyday lists, and how long a list with almost every word excluded
// takes to fill a page or to be found unusable.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/run_error.h"
#include "generator/alias.h"
#include "generator/list_figures.h"

namespace keldo {
namespace {

// A list in the shape of a real word list: mostly plain words, a fair share of lead and tail
// words, a few excluded ones.
WordList mixedList(int count) {
    static const char* const syllables[] = {"am", "ber", "cap", "tain", "si", "lent", "night", "doc",
                                            "tor", "wolf", "rus", "ty", "i", "ron", "vel", "vet"};
    static const char* const markers[] = {"", "", "", "", "*", "*", ".", ".", "", "@"};
    std::vector<std::string> words;
    for (int i = 0; i < count; ++i) {
        std::string word;
        for (int k = i, parts = 2 + i % 3; parts > 0; --parts, k /= 16) word += syllables[(k * 7 + parts) % 16];
        word[0] = static_cast<char>(word[0] - 'a' + 'A');
        words.push_back(word + markers[i % 10]);
    }
    return WordList::fromWords(words);
}

void composeFrom(benchmark::State& state, const WordList& words) {
    RandomSource random;
    seedFromClock(random, {12, 34, 56, 20});
    for (auto _ : state) benchmark::DoNotOptimize(composeAlias(words, random));
    state.SetItemsProcessed(state.iterations());
}

void BM_ComposeAlias_300Words(benchmark::State& state) { composeFrom(state, mixedList(300)); }
void BM_ComposeAlias_16383Words(benchmark::State& state) { composeFrom(state, mixedList(16383)); }
BENCHMARK(BM_ComposeAlias_300Words);
BENCHMARK(BM_ComposeAlias_16383Words);

// What --count does per alias: the words as views, nothing copied.
void BM_ComposeAliasWords_16383Words(benchmark::State& state) {
    const WordList words = mixedList(16383);
    RandomSource random;
    seedFromClock(random, {12, 34, 56, 20});
    for (auto _ : state) benchmark::DoNotOptimize(composeAliasWords(words, random));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ComposeAliasWords_16383Words);

// The two figures of --stats that take time, on the largest list.
void BM_ReachablePairs_16383Words(benchmark::State& state) {
    const WordList words = mixedList(16383);
    for (auto _ : state) benchmark::DoNotOptimize(reachablePairs(words));
}
BENCHMARK(BM_ReachablePairs_16383Words)->Unit(benchmark::kMillisecond);

void BM_FirstPagesInADay_16383Words(benchmark::State& state) {
    const WordList words = mixedList(16383);
    for (auto _ : state) benchmark::DoNotOptimize(firstPagesInADay(words));
}
BENCHMARK(BM_FirstPagesInADay_16383Words)->Unit(benchmark::kMillisecond);

// 16 383 words, all excluded but the two at the given numbers. Words 1 and 2 are never drawn
// together after any seeding, so the cycle bound stops the run; words 1 and 14 are drawn
// together at one attempt of the cycle only, the slowest page a usable list can give (each
// alias one whole cycle after the last). Arguments: the two word numbers, then the seed as hhmmss.
void BM_PathologicalFirstPage(benchmark::State& state) {
    std::vector<std::string> list(16383, "Rusty@");
    list[state.range(0) - 1] = "Amber";
    list[state.range(1) - 1] = "Iron";
    const WordList words = WordList::fromWords(list);
    const int seed = static_cast<int>(state.range(2));
    const TimeOfDay time{seed / 10000, seed / 100 % 100, seed % 100, 0};
    int composed = 0;
    for (auto _ : state) {
        RandomSource random;
        seedFromClock(random, time);
        composed = 0;
        try {
            for (; composed < 16; ++composed) benchmark::DoNotOptimize(composeAlias(words, random));
        } catch (const RunError&) {
        }
    }
    state.counters["aliases"] = composed;
}
BENCHMARK(BM_PathologicalFirstPage)
    ->ArgsProduct({{1}, {2, 14}, {0, 90507, 123456, 235959}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace keldo
