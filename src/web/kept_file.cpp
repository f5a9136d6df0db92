#include "web/kept_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "base/open_file.h"
#include "base/system_calls.h"
#include "base/text_encoding.h"
#include "outputlog/output_log.h"
#include "outputlog/output_target.h"

namespace keldo {

namespace {

// A header, a rule line of UTF-8 and their line ends fit in it, with room to spare.
constexpr std::size_t startLength = 320;

// The first bytes of the open `file`, as many as keptFileStart gives; fewer for a shorter file.
// Read with the system's calls: a C++ stream would bring the locales into the page's program.
std::string startOf(const OpenFile& file) {
    std::string start(startLength, '\0');
    std::size_t got = 0;
    while (got < start.size()) {
        const ssize_t read = retryOnInterrupt([&] { return ::pread(file.fd(), start.data() + got, start.size() - got, static_cast<off_t>(got)); });
        if (read <= 0) break;
        got += static_cast<std::size_t>(read);
    }
    start.resize(got);
    return start;
}

OpenFile openKept(const std::string& path) {
    return OpenFile(retryOnInterrupt([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); }));
}

}  // namespace

bool holdsRecords(std::string_view start, std::uint64_t size) {
    if (size == 0) return false;
    const std::optional<TextEncoding> encoding = ruleLineEncoding(start);
    if (!beginsWithTheHeader(start) || !encoding) return true;
    const std::size_t headerOnly = start.find(outputLineEnd) + ruleText(*encoding).size() + 2 * outputLineEnd.size();
    return size > headerOnly;
}

bool holdsRecords(const std::string& path) {
    const OpenFile file = openKept(path);
    struct stat status {};
    if (!file.isOpen() || ::fstat(file.fd(), &status) != 0) return false;
    return holdsRecords(startOf(file), static_cast<std::uint64_t>(status.st_size));
}

std::string keptFileStart(const std::string& path) {
    const OpenFile file = openKept(path);
    return file.isOpen() ? startOf(file) : std::string();
}

}  // namespace keldo
