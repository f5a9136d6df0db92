// The console as a user meets it, through a pseudo-terminal: what a new page costs in terminal
// bytes, how soon a key shows on the screen, and what the key wait costs in CPU time; and the page
// fill alone, in the cell model, for a code page 437 list beside the same list in UTF-8.
//
//     build/default/bench/console/console-bench
//
// The page benchmarks report bytes_per_page (goal: at most 1 200); the latency ones their time
// per key; the waiting ones cpu_ms over 5 seconds of waiting for a key. The lists: the sample
// list; "cp437_accented", its words with a, e, o, u as the code page 437 letters a acute, e acute,
// o diaeresis, u diaeresis; "utf8_accented", the same words in UTF-8 (the same screens); and
// "utf8_mixed", those with every eighth word a wide CJK word and every eighth an emoji before it;
// "words_16383", a list as long as KELDO.DAT may be, the sample's words each with endings of its
// own (twenty pages of it).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "console/headless_presenter.h"
#include "console/text_console.h"
#include "generator/random_source.h"
#include "screens/selection_page.h"
#include "support/pty_terminal.h"
#include "support/scratch_dir.h"
#include "wordlist/list_encoding.h"
#include "wordlist/word_list.h"

namespace keldo::test {
namespace {

using Clock = std::chrono::steady_clock;

PtyOptions driver(const char* mode, const char* term) {
    PtyOptions options;
    options.argv = {CONSOLE_DRIVER, mode};
    options.term = term;
    return options;
}

std::string sampleList() { return readFile(std::filesystem::path(KELDO_SOURCE_DIR) / "data" / "KELDO.DAT"); }

std::vector<std::string> wordsOf(const std::string& list) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t end = list.find("\r\n", start);
        if (end == std::string::npos) end = list.size();
        words.push_back(list.substr(start, end - start));
        start = end + 2;
    }
    return words;
}

std::string listOf(const std::vector<std::string>& words) {
    std::string list;
    for (const std::string& word : words) list += word + "\r\n";
    return list;
}

// The sample list's words with some letters accented, as code page 437 or UTF-8 bytes; `mixed`
// also makes every eighth word a wide CJK word and puts an emoji before every eighth other one.
std::string accentedList(bool utf8, bool mixed) {
    std::vector<std::string> words = wordsOf(sampleList());
    for (std::size_t i = 0; i < words.size(); ++i) {
        std::string accented;
        for (char c : words[i]) {
            switch (c) {
            case 'a': accented += utf8 ? "\xC3\xA1" : "\xA0"; break;
            case 'e': accented += utf8 ? "\xC3\xA9" : "\x82"; break;
            case 'o': accented += utf8 ? "\xC3\xB6" : "\x94"; break;
            case 'u': accented += utf8 ? "\xC3\xBC" : "\x81"; break;
            default: accented += c;
            }
        }
        if (mixed && i % 8 == 0) {
            const char marker = accented.empty() ? ' ' : accented.back();
            accented = "\xE6\x9D\xB1\xE4\xBA\xAC\xE5\xA4\xA7\xE9\x98\xAA";
            if (marker == '*' || marker == '.' || marker == '@') accented += marker;
        } else if (mixed && i % 8 == 4) {
            accented = "\xF0\x9F\x98\x80" + accented;
        }
        words[i] = accented;
    }
    return listOf(words);
}

// 16 383 words: the sample list's words over and over, each time with two more letters before
// the mark that ends a word (*, . or @), so that no two are the same.
std::string longestList() {
    const std::vector<std::string> sample = wordsOf(sampleList());
    std::vector<std::string> words;
    for (std::size_t n = 0; n < 16383; ++n) {
        std::string word = sample[n % sample.size()];
        const std::size_t round = n / sample.size();
        if (round > 0) {
            const std::size_t stem = word.find_last_not_of("*.@") + 1;
            word.insert(stem, {static_cast<char>('a' + (round - 1) / 26), static_cast<char>('a' + (round - 1) % 26)});
        }
        words.push_back(word);
    }
    return listOf(words);
}

std::string listNamed(std::string_view name) {
    if (name == "words_16383") return longestList();
    if (name == "cp437_accented") return accentedList(false, false);
    if (name == "utf8_accented") return accentedList(true, false);
    if (name == "utf8_mixed") return accentedList(true, true);
    return sampleList();
}

// The real program on a word list (the sample list unless named), in a folder of its own.
struct ProgramRun {
    ScratchDir dir;
    PtyOptions options;
    explicit ProgramRun(const char* term, std::string_view list = "sample") {
        dir.write("KELDO.DAT", listNamed(list));
        options.argv = {KELDO_PROGRAM};
        options.workingDirectory = dir.path();
        options.term = term;
    }
};

bool showsPage(const PtyTerminal& terminal) { return terminal.rowText(21).rfind("P ", 0) == 0; }

// The CPU time the process has used so far, in seconds.
double cpuSeconds(pid_t pid) {
    std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
    double onCpuNs = 0;
    if (schedstat >> onCpuNs) return onCpuNs / 1e9;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string field;
    double ticks = 0;
    for (int n = 1; n <= 15 && stat >> field; ++n) {
        if (n >= 14) ticks += std::stod(field);
    }
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Sends a new-page key and waits until the update is complete; reports the bytes per page.
void measurePages(benchmark::State& state, PtyTerminal& terminal, const char* key) {
    const std::size_t start = terminal.rawOutput().size();
    std::size_t pages = 0;
    for (auto _ : state) {
        const std::size_t before = terminal.rawOutput().size();
        terminal.send(key);
        if (!terminal.waitUntil([&](const PtyTerminal& t) { return t.rawOutput().size() > before; })) {
            state.SkipWithError("no new page");
            return;
        }
        ++pages;
    }
    state.counters["bytes_per_page"] = static_cast<double>(terminal.rawOutput().size() - start) / static_cast<double>(pages);
}

void BM_DriverBytesPerNewPage(benchmark::State& state, const char* term) {
    PtyTerminal terminal(driver("pages", term));
    if (!terminal.waitUntil(showsPage)) return state.SkipWithError("no first page");
    measurePages(state, terminal, "x");
}
BENCHMARK_CAPTURE(BM_DriverBytesPerNewPage, xterm_256color, "xterm-256color")->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DriverBytesPerNewPage, linux, "linux")->Iterations(200)->Unit(benchmark::kMillisecond);

void BM_ProgramBytesPerNewPage(benchmark::State& state, const char* term) {
    ProgramRun run(term);
    PtyTerminal terminal(run.options);
    if (!terminal.waitUntil(showsPage)) return state.SkipWithError("no first page");
    measurePages(state, terminal, "q");
}
BENCHMARK_CAPTURE(BM_ProgramBytesPerNewPage, xterm_256color, "xterm-256color")->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ProgramBytesPerNewPage, linux, "linux")->Iterations(200)->Unit(benchmark::kMillisecond);

void BM_ProgramBytesPerNewPageOfList(benchmark::State& state, const char* list) {
    ProgramRun run("xterm-256color", list);
    PtyTerminal terminal(run.options);
    if (!terminal.waitUntil(showsPage)) return state.SkipWithError("no first page");
    measurePages(state, terminal, "q");
}
BENCHMARK_CAPTURE(BM_ProgramBytesPerNewPageOfList, cp437_accented, "cp437_accented")->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ProgramBytesPerNewPageOfList, utf8_accented, "utf8_accented")->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ProgramBytesPerNewPageOfList, utf8_mixed, "utf8_mixed")->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ProgramBytesPerNewPageOfList, words_16383, "words_16383")->Iterations(20)->Unit(benchmark::kMillisecond);

// The page fill in the cell model alone: sixteen aliases composed and printed, no terminal.
void BM_FillPageInTheModel(benchmark::State& state, const char* list) {
    const std::string bytes = listNamed(list);
    const WordList words = WordList::fromWords(wordsOf(bytes));
    HeadlessPresenter headless;
    TextConsole console{headless};
    console.setTextEncoding(words.textEncoding());
    console.setViewport(6, 22);
    RandomSource random;
    seedFromClock(random, TimeOfDay{12, 34, 56, 0});
    SelectionPage page;
    for (auto _ : state) {
        fillPage(console, page, words, random);
        benchmark::DoNotOptimize(console.model().cells().data());
    }
    state.counters["utf8"] = words.textEncoding() == TextEncoding::utf8 ? 1 : 0;
}
BENCHMARK_CAPTURE(BM_FillPageInTheModel, cp437_accented, "cp437_accented")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FillPageInTheModel, utf8_accented, "utf8_accented")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FillPageInTheModel, utf8_mixed, "utf8_mixed")->Unit(benchmark::kMicrosecond);

// From the key typed to the driver's echo of it on the screen.
void BM_DriverKeyToScreen(benchmark::State& state) {
    PtyTerminal terminal(driver("keys", "xterm-256color"));
    if (!terminal.waitUntil([](const PtyTerminal& t) { return t.altScreen(); })) return state.SkipWithError("no screen");
    int count = 0;
    for (auto _ : state) {
        const std::string echo = "key " + std::to_string(++count) + ": 61";
        const auto typed = Clock::now();
        terminal.send("a");
        while (terminal.rowText(24).find(echo) == std::string::npos) {
            if (!terminal.waitForOutput(2000)) return state.SkipWithError("no echo");
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - typed).count());
    }
}
BENCHMARK(BM_DriverKeyToScreen)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);

// From the new-page key typed to the new page complete on the screen (its red bar drawn).
void BM_ProgramKeyToNewPage(benchmark::State& state, const char* list) {
    ProgramRun run("xterm-256color", list);
    PtyTerminal terminal(run.options);
    if (!terminal.waitUntil(showsPage)) return state.SkipWithError("no first page");
    for (auto _ : state) {
        const std::string before = terminal.screenText();
        const auto typed = Clock::now();
        terminal.send("q");
        for (;;) {
            if (!terminal.waitForOutput(2000)) return state.SkipWithError("no new page");
            if (terminal.screenText() != before && terminal.cell(22, 80).backgroundIndex == 124 && showsPage(terminal)) break;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - typed).count());
        terminal.pump(20);
    }
}
BENCHMARK_CAPTURE(BM_ProgramKeyToNewPage, sample, "sample")->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ProgramKeyToNewPage, cp437_accented, "cp437_accented")->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ProgramKeyToNewPage, utf8_accented, "utf8_accented")->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ProgramKeyToNewPage, utf8_mixed, "utf8_mixed")->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);

// Five seconds at the key wait: the CPU time the process uses meanwhile.
void measureWaiting(benchmark::State& state, PtyTerminal& terminal) {
    for (auto _ : state) {
        terminal.pump(100);
        const double before = cpuSeconds(terminal.pid());
        std::this_thread::sleep_for(std::chrono::seconds(5));
        const double after = cpuSeconds(terminal.pid());
        state.counters["cpu_ms"] = (after - before) * 1000;
        state.SetIterationTime(5);
    }
}

void BM_DriverCpuWhileWaiting(benchmark::State& state) {
    PtyTerminal terminal(driver("keys", "xterm-256color"));
    if (!terminal.waitUntil([](const PtyTerminal& t) { return t.altScreen(); })) return state.SkipWithError("no screen");
    measureWaiting(state, terminal);
}
BENCHMARK(BM_DriverCpuWhileWaiting)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

void BM_ProgramCpuWhileWaiting(benchmark::State& state) {
    ProgramRun run("xterm-256color");
    PtyTerminal terminal(run.options);
    if (!terminal.waitUntil(showsPage)) return state.SkipWithError("no first page");
    measureWaiting(state, terminal);
}
BENCHMARK(BM_ProgramCpuWhileWaiting)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace keldo::test
