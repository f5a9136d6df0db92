// The program's lines beside the screen in the page's words: where the terminal's line names an
// option, the page's control that sets it (pageControl in run/option_table.h), and the word list
// and the block lists by the names they had where the user opened them, not by their names in
// the program's file system.
#pragma once

#include <span>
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
// words: the list, and each block list of `blocks` (its file as --block named it, and the name
// the user chose it by), by its own name.
std::string inPageWords(std::string_view line, ListNames list, std::span<const ListNames> blocks = {});

}  // namespace keldo
