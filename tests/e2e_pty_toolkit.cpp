// The toolkit itself: a child that could not be started (pid -1) must never
// turn into a signal or a wait for every process.
#include <gtest/gtest.h>
#include <signal.h>

#include "pty_harness.h"

TEST(PtyToolkit, NoSignalOrWaitReachesAPidBelowOne) {
    // Signal 0 only asks whether the target exists: kill(-1, 0) succeeds
    // wherever there is any process to signal, which is why it is refused.
    for (pid_t pid : {-1, 0}) {
        EXPECT_FALSE(pty_kill(pid, 0)) << pid;
        EXPECT_EQ(pty_wait_exit(pid, 10), -1) << pid;
    }
    PtyRun never_started;
    EXPECT_EQ(pty_finish(never_started, 10), -1);
    EXPECT_TRUE(pty_kill(getpid(), 0));
}
