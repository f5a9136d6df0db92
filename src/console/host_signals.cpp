#include "console/host_signals.h"

namespace keldo {

void holdSignals() {}
bool waitForInput(int, int) { return true; }
void releaseSignals() {}

}  // namespace keldo
