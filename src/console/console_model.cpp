#include "console/console_model.h"

namespace keldo {

ConsoleModel::ConsoleModel() = default;
void ConsoleModel::setColours(int, int) {}
void ConsoleModel::clearScreen() {}
void ConsoleModel::clearViewport() {}
void ConsoleModel::setViewport(int, int) {}
void ConsoleModel::moveCursor(int) {}
void ConsoleModel::moveCursor(int, int) {}
void ConsoleModel::printText(std::string_view) {}
void ConsoleModel::printLine(std::string_view) {}
void ConsoleModel::printInteger(std::int16_t) {}
const Cell& ConsoleModel::cell(int row, int column) const {
    return cells_[(row - 1) * screenColumns + (column - 1)];
}
int ConsoleModel::takeBells() {
    int bells = bells_;
    bells_ = 0;
    return bells;
}

}  // namespace keldo
