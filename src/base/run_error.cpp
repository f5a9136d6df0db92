#include "base/run_error.h"

#include <cstring>
#include <utility>

namespace keldo {

void fatalError(ErrorNumber number) { throw RunError{number, {}}; }

void fatalError(ErrorNumber number, std::string detail) { throw RunError{number, std::move(detail)}; }

void refuse(std::string message) { throw Refusal{std::move(message)}; }

namespace {

// strerror_r comes in two forms, and the C library decides which one is called: the GNU one gives
// the text, which may be a static one instead of the buffer; the POSIX one fills the buffer and
// gives 0.
[[maybe_unused]] std::string reasonGiven(const char* text, const char* buffer) {
    static_cast<void>(buffer);
    return text;
}

[[maybe_unused]] std::string reasonGiven(int failure, const char* buffer) {
    return failure == 0 ? std::string(buffer) : "Unknown error";
}

}  // namespace

std::string systemReason(int errnoValue) {
    char buffer[256];
    return reasonGiven(::strerror_r(errnoValue, buffer, sizeof buffer), buffer);
}

}  // namespace keldo
