// Finding and opening KELDO.DAT for one pass of the loader.
#pragma once

#include <string>

#include "base/open_file.h"

namespace keldo {

// Opens KELDO.DAT in `directory` for reading. The exact name comes first; where no file has it,
// the one file whose name equals it ignoring case (keldo.dat) is used. Raises 53 when there is no
// such file, 75 when it may not be read or is not a regular file.
OpenFile openWordListFile(const std::string& directory);

}  // namespace keldo
