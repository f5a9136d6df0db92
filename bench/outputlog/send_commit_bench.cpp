// What a key that sends costs now that each send reaches the disk before its mark shows, and how
// long an ending signal waits for the sync it lands in:
//
//     TMPDIR=/a/folder/on/the/disk build/default/bench/outputlog/outputlog-bench
//
// The output file is written in a scratch folder under TMPDIR (/tmp by default): the disk under
// test is that folder's. The send benchmarks time each send alone, a letter (1 record) or Z (16
// records), committed to the disk as the terminal program commits it (fdatasync), beside the same
// sends held in the buffer (the page's, and every send before); they report median_us, p99_us and
// max_us over their sends. The signal benchmark runs the program on keys that send page after page
// (z, then a new page), sends SIGTERM at a moment drawn at random, and reports the time from the
// signal to the program's end the same way, beside a program that waits for a key and sends
// nothing.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/open_file.h"
#include "outputlog/output_log.h"
#include "outputlog/output_target.h"
#include "support/child_process.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"

namespace keldo {
namespace {

using Clock = std::chrono::steady_clock;

struct NoScreen final : LineSink {
    void writeLine(std::string_view) override {}
};

// The terminal program's hook.
struct DiskCommit final : SendCommitHook {
    void sendCommitted(OutputLog& log) override { commitToDisk(log); }
};

// The median, the 99th percentile and the largest of `micros`, as the benchmark's counters.
void reportSpread(benchmark::State& state, std::vector<double> micros) {
    if (micros.empty()) return;
    std::sort(micros.begin(), micros.end());
    const auto at = [&](double share) {
        const auto rank = static_cast<std::size_t>(std::ceil(share * static_cast<double>(micros.size())));
        return micros[std::min(micros.size(), std::max<std::size_t>(rank, 1)) - 1];
    };
    state.counters["median_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = micros.back();
    state.counters["samples"] = static_cast<double>(micros.size());
}

double microsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// One send a time: range(0) records (1: a letter, 16: Z), committed to the disk when range(1) is 1.
void BM_Send(benchmark::State& state) {
    const auto records = static_cast<int>(state.range(0));
    const bool toDisk = state.range(1) == 1;
    const test::ScratchDir folder;
    const std::filesystem::path home = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    {
        NoScreen screen;
        DiskCommit disk;
        OutputLog log;
        if (toDisk) setSendCommitHook(log, disk);
        openOutputLog(log, "names.txt", OpenFile{}, screen);
        std::vector<double> micros;
        int alias = 0;
        for (auto _ : state) {
            const Clock::time_point start = Clock::now();
            for (int i = 0; i < records; ++i) appendAlias(log, "Captain Amber " + std::to_string(alias++));
            commitSend(log);
            const double took = microsSince(start);
            micros.push_back(took);
            state.SetIterationTime(took / 1e6);
        }
        closeOutputLog(log);
        reportSpread(state, micros);
    }
    std::filesystem::current_path(home);
}
BENCHMARK(BM_Send)
    ->ArgNames({"records", "to_disk"})
    ->Args({1, 1})
    ->Args({16, 1})
    ->Args({1, 0})
    ->Args({16, 0})
    ->Iterations(400)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The program on `keys` from a pipe, in `folder`, its screens to /dev/null; SIGTERM after a wait
// drawn from 5 to 40 ms. The microseconds from the signal to its end, or -1 when it ended first
// or did not end in time.
double timeToEndAfterSignal(const std::filesystem::path& folder, const std::string& keys, std::mt19937& draw) {
    int input[2];
    if (::pipe2(input, O_CLOEXEC) != 0) return -1;
    OpenFile keysEnd{input[1]};
    const std::string program = test::keldoProgram().string();
    test::ChildProcess child{::fork()};
    if (child.pid() < 0) return -1;
    if (child.pid() == 0) {
        const int quiet = ::open("/dev/null", O_WRONLY);
        if (quiet < 0 || ::chdir(folder.c_str()) != 0) ::_exit(126);
        ::dup2(input[0], STDIN_FILENO);
        ::dup2(quiet, STDOUT_FILENO);
        ::dup2(quiet, STDERR_FILENO);
        ::execl(program.c_str(), program.c_str(), "--at", "12:34:56", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(input[0]);
    // The pipe takes the keys at once: each is read as the program comes to it.
    if (::write(keysEnd.fd(), keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) return -1;
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(5000, 40000)(draw)));
    // The end is seen as it comes, on a descriptor of the process, which the wait below then reaps.
    const OpenFile ending{static_cast<int>(::syscall(SYS_pidfd_open, child.pid(), 0))};
    if (!ending.isOpen()) return -1;
    const Clock::time_point signalled = Clock::now();
    if (::kill(child.pid(), SIGTERM) != 0) return -1;
    pollfd ended{ending.fd(), POLLIN, 0};
    while (::poll(&ended, 1, 10000) < 0 && errno == EINTR) {
    }
    const double took = microsSince(signalled);
    const std::optional<int> status = child.waitForExit(10000);
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 128 + SIGTERM) return -1;
    return took;
}

// range(0) 1: keys that send page after page (z, then a new page), so that the signal lands in a
// send, mostly in its sync; 0: no key, the program waiting for one.
void BM_EndingSignal(benchmark::State& state) {
    const bool sending = state.range(0) == 1;
    std::string keys;
    if (sending) {
        for (int page = 0; page < 4000; ++page) keys += "zq";
    }
    const test::ScratchDir folder;
    std::filesystem::copy_file(std::filesystem::path(KELDO_SOURCE_DIR) / "data" / "KELDO.DAT", folder / "KELDO.DAT");
    std::mt19937 draw(2027);
    std::vector<double> micros;
    // The runs whose file holds a record when they end: the signal came once they were sending.
    int sentBefore = 0;
    for (auto _ : state) {
        const double took = timeToEndAfterSignal(folder.path(), keys, draw);
        if (took < 0) {
            state.SkipWithError("the program did not end by the signal");
            break;
        }
        micros.push_back(took);
        state.SetIterationTime(took / 1e6);
        if (std::filesystem::file_size(folder / "NAMES.TXT") > 139) ++sentBefore;
    }
    reportSpread(state, micros);
    state.counters["runs_sending"] = sentBefore;
}
BENCHMARK(BM_EndingSignal)->ArgNames({"sending"})->Arg(1)->Arg(0)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace keldo
