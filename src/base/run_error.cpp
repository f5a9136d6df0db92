#include "base/run_error.h"

#include <cstring>
#include <utility>

namespace keldo {

void fatalError(ErrorNumber number) { throw RunError{number, {}}; }

void fatalError(ErrorNumber number, std::string detail) { throw RunError{number, std::move(detail)}; }

void refuse(std::string message) { throw Refusal{std::move(message)}; }

std::string systemReason(int errnoValue) {
    char buffer[256];
    // The GNU strerror_r, which may return a static text instead of filling the buffer.
    return ::strerror_r(errnoValue, buffer, sizeof buffer);
}

}  // namespace keldo
