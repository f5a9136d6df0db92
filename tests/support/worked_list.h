// The worked ten-word list: its first page at 12:34:56 is the one the README shows.
#pragma once

#include <string>
#include <vector>

namespace keldo {

inline const std::vector<std::string> tenWords{"Amber", "Captain*", "Silent.", "Night", "Doctor*",
                                               "Wolf.", "Rusty@", "Iron", "Velvet", "Storm."};

// The same words as a word list file, one a line with CR LF.
inline const std::string tenWordList =
    "Amber\r\nCaptain*\r\nSilent.\r\nNight\r\nDoctor*\r\nWolf.\r\nRusty@\r\nIron\r\nVelvet\r\nStorm.\r\n";

}  // namespace keldo
