// The error table: the text a report shows for each run error.
#pragma once

#include <string_view>

#include "base/run_error.h"

namespace keldo {

// The error table's text for `number`; "Unprintable error" for every number without a row.
std::string_view errorText(ErrorNumber number);

}  // namespace keldo
