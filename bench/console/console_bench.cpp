// The console as a user meets it, through a pseudo-terminal: what a new page costs in terminal
// bytes, how soon a key shows on the screen, and what the key wait costs in CPU time.
//
//     build/default/bench/console/console-bench
//
// The page benchmarks report bytes_per_page (goal: at most 1 200); the latency ones their time
// per key; the waiting ones cpu_ms over 5 seconds of waiting for a key.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/pty_terminal.h"
#include "support/scratch_dir.h"

namespace keldo::test {
namespace {

using Clock = std::chrono::steady_clock;

PtyOptions driver(const char* mode, const char* term) {
    PtyOptions options;
    options.argv = {CONSOLE_DRIVER, mode};
    options.term = term;
    return options;
}

// The real program on the sample word list, in a folder of its own.
struct ProgramRun {
    ScratchDir dir;
    PtyOptions options;
    explicit ProgramRun(const char* term) {
        dir.write("KELDO.DAT", readFile(std::filesystem::path(KELDO_SOURCE_DIR) / "data" / "KELDO.DAT"));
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
void BM_ProgramKeyToNewPage(benchmark::State& state) {
    ProgramRun run("xterm-256color");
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
BENCHMARK(BM_ProgramKeyToNewPage)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);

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
