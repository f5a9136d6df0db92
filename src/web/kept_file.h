// The output file as the page keeps it between runs, read where the page put it in the working
// folder: whether a run adds to it, and how it begins, for the lines that say why a run cannot.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace keldo {

// Whether a run adds to a file that begins with `start` (its first bytes, as many as
// keptFileStart gives) and is `size` bytes long: it holds more than a header and its rule line.
// An empty file, or one with its header and rule line alone, is replaced as a new one is.
bool holdsRecords(std::string_view start, std::uint64_t size);

// The same for the file at `path`; false when there is none.
bool holdsRecords(const std::string& path);

// The first bytes of the file at `path`, enough for its header and rule line; empty for none.
std::string keptFileStart(const std::string& path);

}  // namespace keldo
