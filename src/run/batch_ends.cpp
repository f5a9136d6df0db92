/*
 * Sorts the exception that runBatch caught into an exit code and a message by rethrowing it and
 * matching its type; a type without a handler here goes on to the caller.
 */
#include "run/batch_ends.h"

#include <new>

#include "base/run_error.h"
#include "run/options.h"
#include "run/run_report.h"

namespace keldo {

BatchEnd batchEndOf(std::exception_ptr ended) {
    try {
        // `ended` must hold an exception: rethrowing a null pointer is undefined.
        std::rethrow_exception(ended);
    } catch (const ReaderGone&) {
        return {};
    } catch (const UsageError& refused) {
        return {2, refused.message};
    } catch (const Refusal& refusal) {
        return {2, refusal.message};
    } catch (const RunError& failure) {
        return {1, errorMessage(failure)};
    } catch (const std::bad_alloc&) {
        return {1, errorMessage(RunError{error::outOfMemory, {}})};
    }
}

}  // namespace keldo
