#include "base/run_error.h"

namespace keldo {

void fatalError(ErrorNumber number) { throw RunError{number}; }

}  // namespace keldo
