// The man page of the running program, found from the program's own place as its sample list is,
// and the command that shows it, for the last lines of --help.
#pragma once

#include <string>

namespace keldo {

// The command that shows the running program's man page. The page is share/man/man1/keldo.1 (or
// keldo.1.gz, as the Debian package has it) in the folder above the program's (bin/keldo beside
// share/), else keldo.1 beside the program (where the build folder configures it). "man keldo"
// when that share/man is a folder man(1) searches; else man and the page's own path, quoted for
// the shell (the build folder, a tarball unpacked anywhere, a prefix man does not know); and
// "man keldo" when there is no page to be found.
std::string manualCommand();

}  // namespace keldo
