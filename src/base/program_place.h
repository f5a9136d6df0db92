// Where the running program and its files are: the folder it was started from, as the system
// resolved it, from which it finds the sample list and the man page that came with it.
#pragma once

#include <string>

namespace keldo {

// The folder of the running program, every link resolved; empty when the system cannot say.
std::string programFolder();

// `path` made absolute with every link resolved; empty when it does not exist.
std::string resolvedPath(const std::string& path);

}  // namespace keldo
