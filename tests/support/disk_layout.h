// A folder's content written as a short list of entries, to lay out before a case and to compare
// after it:
//   "name/"          a folder
//   "name->target"   a symbolic link
//   "name=>other"    a hard link to the file `other`
//   "name=bytes"     a file holding the bytes; " (read-only)" at the end: no write permission
//                    for anyone
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace keldo::test {

// Makes the entries under `root`, in order (a folder before what it holds).
void layOut(const std::filesystem::path& root, const std::vector<std::string_view>& entries);

// Everything under `root` in the same form, sorted, links not followed. A file whose bytes are
// exactly `shownAsLog` (when not empty) shows the bytes "LOG".
std::vector<std::string> layoutOf(const std::filesystem::path& root, std::string_view shownAsLog = {});

}  // namespace keldo::test
