// The writer's lock: one open of a file at a time holds it, in this process or another, and its
// holder can be named.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "base/file_lock.h"
#include "base/open_file.h"
#include "support/call_deadline.h"
#include "support/child_process.h"
#include "support/scratch_dir.h"

namespace keldo {
namespace {

const char* kindName(LockKind kind) { return kind == LockKind::openFileDescription ? "OFD lock" : "flock"; }

OpenFile openForWriting(const test::ScratchDir& scratch) {
    return OpenFile{::open((scratch / "OUT.TXT").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644)};
}

TEST(FileLock, OneOpenOfAFileHoldsItUntilItsDescriptorCloses) {
    for (const LockKind kind : {LockKind::openFileDescription, LockKind::wholeFile}) {
        SCOPED_TRACE(kindName(kind));
        // A lock that waited for its holder would wait here for ever: the holder is this test.
        const test::CallDeadline deadline(5);
        const test::ScratchDir scratch;
        OpenFile first = openForWriting(scratch);
        OpenFile second = openForWriting(scratch);
        ASSERT_TRUE(first.isOpen() && second.isOpen());
        EXPECT_EQ(lockForWriting(first, kind), LockOutcome::taken);
        // Another open in the same process is kept out as another process would be.
        EXPECT_EQ(lockForWriting(second, kind), LockOutcome::heldElsewhere);
        // The two kinds keep out only their own kind: every run takes the one the system gives.
        if (kind == LockKind::openFileDescription) {
            EXPECT_EQ(lockForWriting(second), LockOutcome::heldElsewhere);
        }
        // A duplicate of the descriptor still holds it: the lock goes with the last of them.
        OpenFile duplicate{::fcntl(first.fd(), F_DUPFD_CLOEXEC, 0)};
        first.close();
        EXPECT_EQ(lockForWriting(second, kind), LockOutcome::heldElsewhere);
        duplicate.close();
        EXPECT_EQ(lockForWriting(second, kind), LockOutcome::taken);
        EXPECT_FALSE(deadline.passed()) << "a lock waited for its holder";
    }
}

// A child holds the lock through a descriptor of its own until the test lets it go.
TEST(FileLock, TheHolderIsTheProcessWhoseDescriptorHoldsTheLock) {
    for (const LockKind kind : {LockKind::openFileDescription, LockKind::wholeFile}) {
        SCOPED_TRACE(kindName(kind));
        const test::CallDeadline deadline(10);
        const test::ScratchDir scratch;
        OpenFile mine = openForWriting(scratch);
        ASSERT_TRUE(mine.isOpen());
        EXPECT_EQ(lockHolder(mine.identity()), 0) << "nobody holds it yet";

        int ready[2], release[2];
        ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
        ASSERT_EQ(::pipe2(release, O_CLOEXEC), 0);
        test::ChildProcess holder = test::ChildProcess::fork();
        ASSERT_GE(holder.pid(), 0);
        if (holder.pid() == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            const OpenFile file = openForWriting(scratch);
            const char taken = lockForWriting(file, kind) == LockOutcome::taken ? 't' : 'f';
            if (::write(ready[1], &taken, 1) != 1) ::_exit(1);
            char ignored;
            // Waits until the test closes its end (or ends).
            while (::read(release[0], &ignored, 1) < 0 && errno == EINTR) {
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        const OpenFile readyEnd{ready[0]};
        OpenFile releaseEnd{release[1]};
        char taken = 0;
        ASSERT_EQ(::read(readyEnd.fd(), &taken, 1), 1);
        ASSERT_EQ(taken, 't');

        EXPECT_EQ(lockForWriting(mine, kind), LockOutcome::heldElsewhere);
        EXPECT_EQ(lockHolder(mine.identity()), holder.pid());
        // The child's descriptors of other files hold nothing on this one.
        const test::ScratchDir other;
        const OpenFile unrelated = openForWriting(other);
        EXPECT_EQ(lockHolder(unrelated.identity()), 0);

        releaseEnd.close();
        const std::optional<int> status = holder.waitForExit(10000);
        ASSERT_TRUE(status.has_value()) << "the holder did not end";
        EXPECT_EQ(lockHolder(mine.identity()), 0) << "the lock outlived its holder";
        EXPECT_EQ(lockForWriting(mine, kind), LockOutcome::taken);
        EXPECT_EQ(lockHolder(mine.identity()), ::getpid());
        EXPECT_FALSE(deadline.passed()) << "a lock waited for its holder";
    }
}

TEST(FileLock, AProcessIsNamedByItsCommand) {
    EXPECT_EQ(processName(::getpid()), "base-test");
    EXPECT_EQ(processName(0), "");
}

}  // namespace
}  // namespace keldo
