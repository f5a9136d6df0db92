#include "web/kept_file.h"

#include <fstream>
#include <optional>

#include "base/text_encoding.h"
#include "outputlog/output_log.h"
#include "outputlog/output_target.h"

namespace keldo {

namespace {

// A header, a rule line of UTF-8 and their line ends fit in it, with room to spare.
constexpr std::size_t startLength = 320;

}  // namespace

bool holdsRecords(std::string_view start, std::uint64_t size) {
    if (size == 0) return false;
    const std::optional<TextEncoding> encoding = ruleLineEncoding(start);
    if (!beginsWithTheHeader(start) || !encoding) return true;
    const std::size_t headerOnly = start.find(outputLineEnd) + ruleText(*encoding).size() + 2 * outputLineEnd.size();
    return size > headerOnly;
}

bool holdsRecords(const std::string& path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) return false;
    const auto size = static_cast<std::uint64_t>(file.tellg());
    return holdsRecords(keptFileStart(path), size);
}

std::string keptFileStart(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::string start(startLength, '\0');
    file.read(start.data(), static_cast<std::streamsize>(start.size()));
    start.resize(file ? start.size() : static_cast<std::size_t>(file.gcount()));
    return start;
}

}  // namespace keldo
