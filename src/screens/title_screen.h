// The title screen, painted once: banner, credit, word count, output file name, red bar and key
// help. It leaves the viewport at the page's rows (6 to 22), blank in the alias colours (bright
// white on blue), with the cursor at (6, 1).
#pragma once

#include <cstdint>
#include <string_view>

namespace keldo {

class TextConsole;

// What the output file's name is shown on, which decides how its bytes are read.
enum class NameShownOn : std::uint8_t {
    // A terminal that shows no Unicode, or a file or pipe that takes the screen as plain text: the
    // name is read as the list's text is, so that its bytes go out as they are, and "..." marks
    // where it is shortened.
    listText,
    // A terminal in a UTF-8 locale, where the system's names are UTF-8: the name is read as UTF-8
    // whatever the list's encoding, and "…" marks where it is shortened.
    unicodeTerminal,
};

// `outputFileName` stands after "Output is being written to ", in the 20 columns up to column 80.
// A name that takes more is shortened around a mark: the start of its path, the mark, and its
// last part whole after its slash ("part…/MY-ALIASES.TXT"; without the slash when only the last
// part fits beside the mark). A last part that does not fit beside the mark (more than 19 columns
// beside "…") is itself cut in the middle, its end kept, its extension at least
// ("A-VERY-LON…PARTY.TXT").
//
// `listName` stands where the word count's line names the list, read as the list's text and
// shortened as the output file's name is, with the same mark, so that the line ends by column 80
// (at most 12 cells beside a five-digit count, 9 beside the eight digits of the largest list).
void paintTitleScreen(TextConsole& console, std::int32_t wordCount, std::string_view outputFileName,
                      std::string_view listName = "KELDO.DAT", NameShownOn shownOn = NameShownOn::listText);

}  // namespace keldo
