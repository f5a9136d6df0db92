// Finding and opening the word list for one pass of the loader.
#pragma once

#include <string>

#include "base/open_file.h"

namespace keldo {

// The file name of the list the program reads unless told otherwise.
inline constexpr const char* defaultListName = "KELDO.DAT";

// Opens KELDO.DAT in `directory` for reading, found as lookUpName finds a name to read: the exact
// name first, else the one file whose name equals it ignoring case (keldo.dat); the folders of
// `directory` likewise. Raises error::fileNotFound when there is no such file (or several spellings
// and none exact), error::pathFileAccessError when it may not be read or is not a regular file.
// The detail of a missing list names the folder looked in and the program's sample list
// (sampleListBeside the program's own folder), when there is one.
OpenFile openWordListFile(const std::string& directory);

// Opens the file `path` (a host path, taken as it stands) for reading, with the same errors as
// openWordListFile; the details name `path` and the system's reason.
OpenFile openWordListPath(const std::string& path);

// The sample list shipped with the program in `programFolder`, found from there so that the
// program names it wherever it was installed or unpacked: share/keldo/KELDO.DAT in the folder
// above (bin/keldo beside share/), else KELDO.DAT in the folder itself (a build folder links the
// source tree's data/KELDO.DAT there). Its absolute path with every link resolved; empty when
// neither is a regular file.
std::string sampleListBeside(const std::string& programFolder);

}  // namespace keldo
