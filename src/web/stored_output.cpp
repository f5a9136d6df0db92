#include "web/stored_output.h"

#include "base/run_error.h"
#include "console/wait_ends.h"
#include "web/page.h"

namespace keldo {

void StoredOutput::beforeKey() {
    if (!log_.isOpen()) return;
    if (!held_) {
        console_.update();
        if (!page::holdOutputFile()) throw InputExhausted{};
        held_ = true;
    }
    if (presenter_.keyTyped() || log_.path().empty() || log_.recordsWritten() == recordsStored_) return;
    // What the keys sent is on the screen before the page waits for the browser to store it.
    console_.update();
    flushOutputLog(log_);
    store(log_.path());
    recordsStored_ = log_.recordsWritten();
}

void StoredOutput::store(const std::string& path) {
    if (storeFailed_) return;
    if (!page::storeFile(path)) {
        storeFailed_ = true;
        fatalError(error::diskFull, path + ": the browser did not store it (its storage for this page is full or "
                                           "turned off); what was sent since it was last stored is lost");
    }
}

}  // namespace keldo
