// The keys of standard input: decoded from the bytes a terminal sends, or taken byte by byte
// from a redirected standard input (a file or a pipe), each byte a one-character key text.
#pragma once

#include <cstddef>
#include <string>

#include "console/key_decoder.h"
#include "console/presenter.h"
#include "console/wait_ends.h"

namespace keldo {

class Keyboard {
public:
    // `terminal`: `fd` is a terminal whose bytes are key sequences; `utf8`: it sends UTF-8.
    Keyboard(int fd, bool terminal, bool utf8);

    int fd() const { return fd_; }
    // The oldest key text already read, without waiting; empty when there is none.
    std::string takeKey();
    // Whether the bytes read so far may be the start of a longer sequence: the wait for more
    // should end after escapeSilenceMs, and then silence() decides them.
    bool waitingForMore() const { return terminal_ && decoder_.waitingForMore(); }
    void silence() { decoder_.silence(); }
    // Reads what the descriptor holds, once a wait said input waits (reading nothing when it was
    // a false alarm). Throws InputExhausted at the end of a redirected input, EndingSignal (as a
    // hang-up) when the terminal is gone, and raises error::deviceIoError when a read fails.
    void readAvailable();

private:
    int fd_;
    bool terminal_;
    KeyDecoder decoder_;
    std::string bytes_;  // redirected input read ahead, not yet taken
    std::size_t next_ = 0;
};

// Waits for the oldest key of `keyboard` as Presenter::readKey does: the keys already typed are
// taken at once, and the wait ends with KeyWait::End::show when it would be real and the screen
// is not `shown`. The held signals arrive here: SIGTSTP suspends `presenter` and stops, SIGCONT
// resumes it, SIGWINCH resizes it, and each ends the wait with KeyWait::End::showAnew; an ending
// one throws EndingSignal.
KeyWait waitForKey(Keyboard& keyboard, Presenter& presenter, bool shown);

}  // namespace keldo
