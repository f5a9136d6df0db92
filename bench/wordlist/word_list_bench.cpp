// Loading KELDO.DAT: a 60 MB list of long lines, a full dictionary-like list and 64 MB of NUL
// bytes with a few words, each beside a plain line count over the same file (read and count LFs,
// as wc -l does), so that one run shows both. The lists are made in a temporary folder when the benchmark starts.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_lists.h"
#include "wordlist/word_list.h"

namespace keldo::bench {
namespace {

// The lists, made once and removed when the program ends.
class BenchLists {
public:
    BenchLists() {
        std::string pattern = (std::filesystem::temp_directory_path() / "keldo-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        root_ = pattern;
        writeLongLineList(root_ / "long");
        writeDictionaryList(root_ / "dictionary");
        writeZeroRunList(root_ / "zeros");
    }
    ~BenchLists() { std::filesystem::remove_all(root_); }
    std::filesystem::path folder(const char* name) const { return root_ / name; }

private:
    std::filesystem::path root_;
};

const BenchLists& lists() {
    static const BenchLists made;
    return made;
}

void loadList(benchmark::State& state, const char* name) {
    const std::string folder = lists().folder(name).string();
    const auto size = std::filesystem::file_size(lists().folder(name) / "KELDO.DAT");
    for (auto _ : state) {
        OpenFile listFile;
        WordList words = loadWordList(listFile, folder);
        benchmark::DoNotOptimize(words);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void countLines(benchmark::State& state, const char* name) {
    const std::string path = (lists().folder(name) / "KELDO.DAT").string();
    const auto size = std::filesystem::file_size(path);
    std::vector<char> buffer(128 * 1024);
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        long lines = 0;
        ssize_t got;
        while ((got = ::read(fd, buffer.data(), buffer.size())) > 0) {
            const char* p = buffer.data();
            const char* end = p + got;
            while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p))))) {
                ++lines;
                ++p;
            }
        }
        ::close(fd);
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

BENCHMARK_CAPTURE(loadList, longLines60MB, "long")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(countLines, longLines60MB, "long")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadList, dictionary16383, "dictionary")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(countLines, dictionary16383, "dictionary")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(loadList, zeroRuns64MB, "zeros")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(countLines, zeroRuns64MB, "zeros")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace keldo::bench
