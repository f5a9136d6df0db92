// Names and other texts as the program's messages on standard error show them, quoted as GNU
// tools quote file names: a shell reads each back as the text it stands for, and none of its
// control bytes reaches the terminal raw (an escape sequence in a name could retitle the window
// or clear the screen).
//
// A byte that would act on the terminal (below 20h, 7Fh, and, unless the locale's characters are
// UTF-8 and the bytes form a printable character, every byte from 80h) goes in a $'...' piece:
// \a \b \t \n \v \f \r by letter, any other as three octal digits ('evil'$'\033'']0;x').
#pragma once

#include <string>
#include <string_view>

namespace keldo {

// A file name in a line "keldo: NAME: what happened", as coreutils' quotef writes it: bare when
// the shell takes it as it stands and it holds no colon (NAMES.TXT, picks/out.txt), else in
// single quotes ('MY PICKS.TXT', 'lpt1:'), or in double quotes when it holds a single quote and
// nothing a double quote would change ("Bob's.txt").
std::string quotedName(std::string_view name);

// A text within a message, always quoted: 'picks', '--bogus', 'x'$'\033'. The same rules as
// quotedName but for the bare form.
std::string quoted(std::string_view text);

}  // namespace keldo
