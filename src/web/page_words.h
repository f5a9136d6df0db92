// The program's lines beside the screen in the page's words: where the terminal's line names an
// option, the page's control that sets it (pageControl in run/option_table.h), and the word list
// by the name it had where the user opened it, not by its name in the working folder.
#pragma once

#include <string>
#include <string_view>

namespace keldo {

// The word list's name in the working folder (what --list named), and its own name, as the user
// chose it (the same, unless the working folder could not hold it as it was).
struct ListNames {
    std::string_view working;
    std::string_view own;
};

// `line`, a line on standard error ("keldo: ...", with its line end or without), in the page's
// words.
std::string inPageWords(std::string_view line, ListNames list);

}  // namespace keldo
