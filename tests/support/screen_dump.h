// Whole screens as text, for comparing with golden files: one layer of characters and one of
// colours, row by row, so a failure shows where the screens differ.
#pragma once

#include <string>
#include <string_view>

#include "console/console_model.h"

namespace keldo::test {

// The characters (ASCII as itself, the block glyphs as █ ▄ ▀, anything else as '?') and the colour
// bytes (one letter a cell, with a legend of the bytes they stand for).
std::string dumpScreen(const ConsoleModel& model);

// Compares the model's dump with tests/<goldenPath>. With KELDO_UPDATE_GOLDEN=1 in the
// environment the golden file is written instead.
void expectScreenMatchesGolden(const ConsoleModel& model, std::string_view goldenPath);

}  // namespace keldo::test
