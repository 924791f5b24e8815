// Preloaded after libfaketime: logs every poll that timed out later than its
// timeout (already scaled by libfaketime), so that a test can tell a second
// the machine held the program up past from one it skipped by itself.
// RUXMENU_LATE_LOG names the log; one line per late poll: the real time of
// the return and how late it was, both in milliseconds of CLOCK_MONOTONIC.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

using PollFunction = int (*)(struct pollfd*, nfds_t, int);
PollFunction next_poll = nullptr;

// The system call, not the function, which libfaketime speeds up.
double real_ms() {
    struct timespec t;
    syscall(SYS_clock_gettime, CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void note_late(double now, double late) {
    static int fd = -2;
    if (fd == -2) {
        const char* path = getenv("RUXMENU_LATE_LOG");
        fd = path != nullptr ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
    }
    if (fd < 0) return;
    char line[64];
    int length = snprintf(line, sizeof line, "%.3f %.3f\n", now, late);
    if (length > 0 && write(fd, line, static_cast<size_t>(length)) < 0) fd = -1;
}

}  // namespace

extern "C" int poll(struct pollfd* fds, nfds_t count, int timeout) {
    if (next_poll == nullptr) next_poll = reinterpret_cast<PollFunction>(dlsym(RTLD_NEXT, "poll"));
    double before = real_ms();
    int result = next_poll(fds, count, timeout);
    if (timeout > 0 && result == 0) {
        double now = real_ms();
        double late = now - before - timeout;
        if (late >= 2) note_late(now, late);
    }
    return result;
}
