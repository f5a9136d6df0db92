// The title screen, painted once: banner, credit, word count, output file name, red bar and key
// help. It leaves the viewport at the page's rows (6 to 22), blank in the alias colours (bright
// white on blue), with the cursor at (6, 1).
#pragma once

#include <cstdint>
#include <string_view>

namespace keldo {

class TextConsole;

// `listName` stands where the word count's line names the list, cut so that the line ends by
// column 80 (at most 12 cells beside a five-digit count, 9 beside the eight digits of the largest
// list; whole characters of a UTF-8 list).
void paintTitleScreen(TextConsole& console, std::int32_t wordCount, std::string_view outputFileName,
                      std::string_view listName = "KELDO.DAT");

}  // namespace keldo
