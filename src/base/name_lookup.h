// Names as a DOS user writes them, found on a file system that keeps case. The program's names
// are upper-cased as DOS forms them; a folder or file written in lower case on the disk must still
// be found, and found once, whichever layer opens it.
#pragma once

#include <string>
#include <string_view>

namespace keldo {

// What a name is looked up for; it decides the run error of a folder that cannot be found.
enum class NameUse {
    // A folder part missing, or matched only ignoring case by several folders: error::fileNotFound.
    // A folder part that names something other than a folder: error::pathFileAccessError.
    reading,
    // Each of those: error::pathNotFound.
    writing,
};

// The path to open for `name`. Backslash and slash both separate its parts; a leading separator
// starts at the root; "." and ".." parts are taken as they stand.
//
// Each folder part is the folder of exactly that name where there is one, else the one folder
// whose name equals it ignoring the case of a to z; no such folder, or several and none exact,
// raises the run error of `use` (the detail line names the folders up to that part). A folder
// whose entries may not be listed is taken as written, so that the open says why it fails.
//
// The file part is the entry of exactly that name where there is one, else the one entry whose
// name equals it ignoring case (it keeps its own name). With none, or several and none exact, the
// path ends in the part as written: a file created there bears the name as formed, and a file to
// be read is not found.
//
// `shownAs` is the name as the user wrote it, byte for byte the same length as `name`, for the
// detail lines; empty means `name` itself.
std::string lookUpName(std::string_view name, NameUse use, std::string_view shownAs = {});

// True when `a` and `b` differ at most in the case of the letters a to z. DOS folds no other byte.
bool equalsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace keldo
