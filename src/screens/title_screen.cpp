#include "screens/title_screen.h"

#include "console/text_console.h"

namespace keldo {

void paintTitleScreen(TextConsole&, std::int16_t, std::string_view) {}

}  // namespace keldo
