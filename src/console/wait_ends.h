// The two ends of a run that the console's waits find: neither is a failure.
#pragma once

namespace keldo {

// Standard input was redirected and has no further byte: the run ends in order, exit code 0.
struct InputExhausted {};

// A signal that ends the run (SIGTERM, SIGHUP, SIGQUIT, SIGINT sent from outside) arrived while
// the program waited; the frame writes out the output log and exits with 128 + number.
struct EndingSignal {
    int number;
};

}  // namespace keldo
