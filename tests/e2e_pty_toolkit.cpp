// The toolkit itself: a child that could not be started (pid -1) must never
// turn into a signal or a wait for every process; the processes it starts on
// the faked clock leave nothing in /dev/shm.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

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

namespace {

// Files this test made, removed however it ends.
struct MadeFiles {
    std::vector<std::string> paths;
    bool make(const std::string& path) {
        int fd = open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
        if (fd < 0) return false;   // another run's: left alone
        close(fd);
        paths.push_back(path);
        return true;
    }
    ~MadeFiles() {
        for (const std::string& path : paths) unlink(path.c_str());
    }
};

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

}  // namespace

// libfaketime names its semaphore and shared memory in /dev/shm after the
// pid, and nothing removes them after an exec or a kill. A process whose pid
// has a stale shm file fails ("shm_open failed: File exists"); a stale pair
// it passes over. With both standing for the next hundred pids, every
// process on the faked clock runs on it and adds no file of its own.
TEST(PtyToolkit, ProcessesOnTheFakedClockLeaveNothingInDevShm) {
    const std::string shm = "/dev/shm/faketime_shm_", sem = "/dev/shm/sem.faketime_sem_";
    // What other runs left, for any pid.
    std::set<std::string> standing;
    if (DIR* listing = opendir("/dev/shm")) {
        while (const dirent* entry = readdir(listing)) standing.insert(std::string("/dev/shm/") + entry->d_name);
        closedir(listing);
    }
    // Stale files for the next hundred pids, laid again before each start:
    // other processes of a busy machine take pids too.
    MadeFiles stale;
    auto lay = [&] {
        long last = std::stol(read_file("/proc/sys/kernel/ns_last_pid"));
        for (long pid = last + 1; pid <= last + 100; pid++) {
            for (const std::string& path : {shm + std::to_string(pid), sem + std::to_string(pid)})
                if ((path.rfind(shm, 0) == 0 || pid % 2 == 0) && stale.make(path)) standing.insert(path);
        }
    };
    const std::string year = std::string(PTY_DEFAULT_CLOCK).substr(0, 4);
    int on_stale_pid = 0;
    for (int i = 0; i < 100; i++) {
        lay();
        PipedRun run = run_piped({"/bin/sh", "-c", "echo $$; exec date +%Y"}, {}, "/", "", PTY_PATIENCE_MS);
        ASSERT_EQ(run.errors, "");
        ASSERT_EQ(run.code, 0);
        const std::string pid = run.output.substr(0, run.output.find('\n'));
        ASSERT_EQ(run.output, pid + "\n" + year + "\n");
        on_stale_pid += standing.count(shm + pid) > 0;
        for (const std::string& path : {shm + pid, sem + pid})
            EXPECT_TRUE(standing.count(path) > 0 || !exists(path)) << path << " was made";
    }
    EXPECT_GT(on_stale_pid, 0);
}

// The one place that finds libfaketime and its companion: where either is
// missing it says which and fails, so that no test runs on the real clock.
TEST(PtyToolkit, TheFaketimePreloadIsFoundOrNamedMissing) {
    const std::string script = std::string(RUXMENU_SOURCE_DIR) + "/scripts/faketime-preload";
    const std::string program = RUXMENU_BINARY, tree = program.substr(0, program.rfind('/'));
    const std::string stubs = make_temporary_directory();
    // A machine without the package: dpkg knows no libfaketime, the linker searches stubs alone.
    write_file(stubs + "/dpkg", "#!/bin/sh\nexit 1\n");
    write_file(stubs + "/cc", "#!/bin/sh\necho 'libraries: =" + stubs + "'\n");
    shell_output("chmod +x '" + stubs + "/dpkg' '" + stubs + "/cc'");
    struct Case {
        const char* what;
        std::string path, tree, message;
    } cases[] = {
        {"no libfaketime", stubs + ":/usr/bin:/bin", tree, "libfaketime.so.1 not found"},
        {"no companion", "/usr/bin:/bin", stubs, stubs + "/libfaketime_private.so not found"},
    };
    for (const Case& c : cases) {
        // A clock named: the harness adds no preload of its own.
        PipedRun run = run_piped({"/usr/bin/env", "PATH=" + c.path, "/bin/sh", script, c.tree},
                                 {"FAKETIME=@2001-02-03 04:05:06"}, "/", "", PTY_PATIENCE_MS);
        EXPECT_EQ(run.code, 1) << c.what;
        EXPECT_EQ(run.output, "") << c.what;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.what << ": " << run.errors;
    }
    PipedRun found = run_piped({"/bin/sh", script, tree}, {"FAKETIME=@2001-02-03 04:05:06"}, "/", "", PTY_PATIENCE_MS);
    EXPECT_EQ(found.code, 0) << found.errors;
    EXPECT_EQ(found.output, faketime_library() + "\n");
    remove_tree(stubs);
}
