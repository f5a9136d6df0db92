// One writer a file: the exclusive lock a run takes on the file it writes, so that a second run
// (or a second open of the file in this one) is kept out instead of writing over it.
//
// The lock belongs to the open file, not to the process: it lasts exactly as long as the
// descriptor, so the OpenFile that owns the descriptor owns the lock too, and every end of the
// run (an error, an ending signal, a crash) lets go of it as the descriptor closes. Locks are
// advisory: they keep out those who ask for one, which are the runs of this program.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "base/open_file.h"

namespace keldo {

// The two locks a system may offer. Both belong to the open file description, so that two opens
// of one file conflict even in one process.
enum class LockKind : std::uint8_t {
    openFileDescription,  // fcntl(2) F_OFD_SETLK over the whole file: taken on NFS too
    wholeFile,            // flock(2), for a kernel without open-file-description locks
};

enum class LockOutcome : std::uint8_t {
    taken,
    heldElsewhere,  // another open of the file holds a lock on it
    notOffered,     // the file system takes no lock (an NFS mount without its lock service)
};

// Takes an exclusive lock on `file`, without waiting: an open-file-description lock, or flock(2)
// where there are none (a kernel older than 3.15, found out once, by the first lock taken) or
// where the file system refuses them.
LockOutcome lockForWriting(const OpenFile& file);
// The same with one kind of lock, and no other tried.
LockOutcome lockForWriting(const OpenFile& file, LockKind kind);

// The process that holds a write lock (of either kind) on the file `file` through one of its
// descriptors, as /proc shows it; 0 when none can be seen: a process of another user, of another
// pid namespace or of another machine, or no /proc.
pid_t lockHolder(FileIdentity file);

// The command name of the process `pid` (as ps(1) shows it); empty when it cannot be read.
std::string processName(pid_t pid);

}  // namespace keldo
