// The two ends of a run that the console's waits find: neither is a failure.
#pragma once

#include "base/ending_signal.h"

namespace keldo {

// Standard input was redirected and has no further byte: the run ends in order, exit code 0.
struct InputExhausted {};

// The other is EndingSignal: an ending signal arrived while the program waited.

}  // namespace keldo
