// The console as the output log's line sink: the records of the SCRN: and CONS: devices are
// printed at the cursor, as the screen shows them on DOS.
#pragma once

#include <string_view>

#include "console/text_console.h"
#include "outputlog/output_log.h"

namespace keldo {

class ConsoleLines final : public LineSink {
public:
    explicit ConsoleLines(TextConsole& console) : console_(console) {}
    void writeLine(std::string_view text) override { console_.printLine(text); }

private:
    TextConsole& console_;
};

}  // namespace keldo
