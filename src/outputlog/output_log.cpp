#include "outputlog/output_log.h"

namespace keldo {

OutputLog::~OutputLog() = default;
bool OutputLog::isOpen() const { return open_; }
std::string formOutputFileName(std::string_view) { return "NAMES.TXT"; }
std::string openOutputLog(OutputLog&, std::string_view commandTail, const OpenFile&, TextConsole&) {
    return formOutputFileName(commandTail);
}
void appendAlias(OutputLog&, std::string_view) {}
void closeOutputLog(OutputLog&) {}

}  // namespace keldo
