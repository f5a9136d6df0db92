// Finding and opening KELDO.DAT for one pass of the loader.
#pragma once

#include <string>

#include "base/open_file.h"

namespace keldo {

// Opens KELDO.DAT in `directory` for reading, found as lookUpName finds a name to read: the exact
// name first, else the one file whose name equals it ignoring case (keldo.dat); the folders of
// `directory` likewise. Raises error::fileNotFound when there is no such file (or several spellings
// and none exact), error::pathFileAccessError when it may not be read or is not a regular file.
OpenFile openWordListFile(const std::string& directory);

}  // namespace keldo
