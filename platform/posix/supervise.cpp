// Supervising jobs for ruxmenu-run: signals as events on a pipe, jobs in
// process groups of their own with the terminal handed over, the terminal's
// mode kept around them, and the death of the parent.
#include <errno.h>
#include <fcntl.h>
#include <iconv.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

namespace {

// Turns signals into numbers a loop can fetch one at a time, and starts and follows jobs that may
// be given the terminal. The record handler counts a signal and writes a byte to wake_pipe;
// platform_next_signal and platform_wait_for_key poll that pipe and take the counts back through
// take_pending. platform_watch_signals has to come before them, since it opens the pipe and fills
// caught, which a forked job reads to drop the handlers. Changes in a started job are then fetched
// with platform_job_change, without blocking.
constexpr int SIGNAL_LIMIT = 65;
volatile sig_atomic_t pending[SIGNAL_LIMIT];
volatile sig_atomic_t from_keys[SIGNAL_LIMIT];   // the last one came from the terminal
bool caught[SIGNAL_LIMIT];
bool ignored_at_start[SIGNAL_LIMIT];
int wake_pipe[2] = {-1, -1};
struct termios kept_mode;
bool mode_kept = false;

void record(int signal_number, siginfo_t* info, void*) {
    int saved = errno;
    if (signal_number > 0 && signal_number < SIGNAL_LIMIT) {
        // The kernel marks what it raises itself, such as ^C at the terminal, with SI_KERNEL; a
        // signal sent with kill() carries another code.
        from_keys[signal_number] = info != nullptr && info->si_code == SI_KERNEL;
        pending[signal_number] = pending[signal_number] + 1;
    }
    if (wake_pipe[1] >= 0 && write(wake_pipe[1], "", 1) < 0) {
        // a full pipe already wakes the loop
    }
    errno = saved;
}

// Called before the counts are looked at: a signal that lands later leaves a fresh byte, so the
// next poll returns at once. The pipe is non-blocking, so the read fails when it is empty and ends
// the loop.
void drain_pipe() {
    char bytes[64];
    while (read(wake_pipe[0], bytes, sizeof bytes) > 0) {
    }
}

// Takes one count per call, lowest signal number first: with SIGINT (2) and SIGTERM (15) both
// pending, SIGINT comes out first and SIGTERM on the next call. 0 means nothing is pending.
int take_pending(bool* from_terminal) {
    for (int s = 1; s < SIGNAL_LIMIT; s++) {
        if (pending[s] == 0) continue;
        pending[s] = pending[s] - 1;
        if (from_terminal != nullptr) *from_terminal = from_keys[s] != 0;
        return s;
    }
    return 0;
}

// The job's side of the fork: its group, the terminal, its signals, then execve.
[[noreturn]] void become_job(const JobStart* start, const sigset_t* mask, int report) {
    if (start->own_group) setpgid(0, 0);
    // Works from a group that is still in the background because every signal, SIGTTOU too, is
    // blocked until the mask is put back below.
    if (start->foreground && isatty(STDIN_FILENO)) tcsetpgrp(STDIN_FILENO, getpgrp());
    // Before the mask is lifted: a signal arriving ahead of execve would otherwise run record in
    // the child and write to the pipe it shares with the parent.
    for (int s = 1; s < SIGNAL_LIMIT; s++)
        if (caught[s]) signal(s, SIG_DFL);
    for (const int* s = start->ignored; s != nullptr && *s != 0; s++) signal(*s, SIG_IGN);
    for (const int* s = start->defaulted; s != nullptr && *s != 0; s++) signal(*s, SIG_DFL);
    sigprocmask(SIG_SETMASK, mask, nullptr);
    execve(start->path, start->arguments, start->environment);
    int error = errno;
    // Reached only when execve failed. On success the close-on-exec pipe just closes, and the
    // parent reads end of file instead of an error number.
    if (write(report, &error, sizeof error) < 0) _exit(127);
    _exit(127);
}

}  // namespace

void platform_watch_signals(const int* signals) {
    if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe[0] = wake_pipe[1] = -1;
    for (; *signals != 0; signals++) {
        int s = *signals;
        struct sigaction now;
        if (sigaction(s, nullptr, &now) != 0) continue;
        ignored_at_start[s] = now.sa_handler == SIG_IGN;
        // SIGCHLD is caught even if it came ignored: while it is ignored the kernel reaps children
        // by itself, and waitpid would have no status to give.
        if (ignored_at_start[s] && s != SIGCHLD) continue;
        struct sigaction action;
        memset(&action, 0, sizeof action);
        action.sa_sigaction = record;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        if (sigaction(s, &action, nullptr) == 0) caught[s] = true;
    }
}

// For a caught signal the present handler is ours, so the answer comes from what was noted before
// it was installed; for one never watched, the present state is asked.
bool platform_signal_ignored_at_start(int signal_number) {
    if (signal_number <= 0 || signal_number >= SIGNAL_LIMIT) return false;
    if (caught[signal_number] || ignored_at_start[signal_number]) return ignored_at_start[signal_number];
    struct sigaction now;
    return sigaction(signal_number, nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
}

namespace {

// A terminal that went away is a hang-up, also where the kernel told only
// the session's leader (su, login) and that one waits for us: told once.
bool hangup_told = false;

bool terminal_hung_up(short revents) {
    if (hangup_told || (revents & (POLLHUP | POLLERR | POLLNVAL)) == 0) return false;
    hangup_told = true;
    return true;
}

}  // namespace

// Returns 0 when the time runs out with nothing pending. A handler interrupts poll in spite of
// SA_RESTART, so the counts are looked at again whatever poll returned.
int platform_next_signal(int timeout_ms, bool* from_terminal) {
    int s = take_pending(from_terminal);
    if (s != 0 || wake_pipe[0] < 0) return s;
    // Once the hang-up has been told the terminal is left out, or its lasting POLLHUP would end
    // every poll at once. No events are requested for it: poll reports a hang-up anyway, and typed
    // keys stay unread.
    bool watch_terminal = !hangup_told && isatty(STDIN_FILENO);
    struct pollfd waits[2] = {{wake_pipe[0], POLLIN, 0}, {STDIN_FILENO, 0, 0}};
    if (poll(waits, watch_terminal ? 2 : 1, timeout_ms) > 0) {
        if (waits[0].revents != 0) drain_pipe();
        if (watch_terminal && terminal_hung_up(waits[1].revents)) {
            if (from_terminal != nullptr) *from_terminal = false;
            return SIGHUP;
        }
    }
    return take_pending(from_terminal);
}

// Returns the job's pid once its execve has succeeded, or -1 with the errno value of the pipe,
// fork or execve that failed.
int platform_start_job(const JobStart* start, int* error) {
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        *error = errno;
        return -1;
    }
    // No handler of ours runs in the child between the fork and its reset.
    sigset_t all, before;
    sigfillset(&all);
    sigprocmask(SIG_SETMASK, &all, &before);
    pid_t pid = fork();
    if (pid == 0) {
        close(report[0]);
        become_job(start, &before, report[1]);
    }
    int fork_error = errno;
    if (pid > 0 && start->own_group) setpgid(pid, pid);   // also here: no race with the child
    sigprocmask(SIG_SETMASK, &before, nullptr);
    // The parent's copy of the writing end must go before the read, which would otherwise never
    // see end of file.
    close(report[1]);
    if (pid < 0) {
        close(report[0]);
        *error = fork_error;
        return -1;
    }
    int exec_error = 0;
    ssize_t got;
    do got = read(report[0], &exec_error, sizeof exec_error);
    while (got < 0 && errno == EINTR);
    close(report[0]);
    if (got == static_cast<ssize_t>(sizeof exec_error)) {
        // The child that could not exec is reaped here, so it never shows up as a job's end.
        waitpid(pid, nullptr, 0);
        *error = exec_error;
        return -1;
    }
    return pid;
}

// Returns the pid of a changed child, 0 when none has changed, -1 on error; how and value are set
// only with a pid. A job that calls exit(3) gives JOB_EXITED and 3, one ended by SIGINT gives
// JOB_KILLED and 2.
int platform_job_change(int which, int* how, int* value) {
    int status = 0;
    pid_t pid;
    do pid = waitpid(which, &status, WNOHANG | WUNTRACED | WCONTINUED);
    while (pid < 0 && errno == EINTR);
    if (pid <= 0) return pid;
    if (WIFEXITED(status)) {
        *how = JOB_EXITED;
        *value = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        *how = JOB_KILLED;
        *value = WTERMSIG(status);
    } else if (WIFSTOPPED(status)) {
        *how = JOB_STOPPED;
        *value = WSTOPSIG(status);
    } else {
        *how = JOB_CONTINUED;
        *value = 0;
    }
    return pid;
}

// True if the job was continued, or has since stopped or ended. The first waitid consumes the
// continue; the second only peeks (WNOWAIT), so platform_job_change can still fetch that stop or
// end.
bool platform_job_went_on(int pid) {
    siginfo_t info;
    info.si_pid = 0;
    int got;
    do got = waitid(P_PID, static_cast<id_t>(pid), &info, WCONTINUED | WNOHANG);
    while (got < 0 && errno == EINTR);
    if (got == 0 && info.si_pid != 0) return true;
    info.si_pid = 0;
    do got = waitid(P_PID, static_cast<id_t>(pid), &info, WSTOPPED | WEXITED | WNOHANG | WNOWAIT);
    while (got < 0 && errno == EINTR);
    return got == 0 && info.si_pid != 0;
}

int platform_send_signal(int which, int signal_number) { return kill(which, signal_number) == 0 ? 0 : errno; }
void platform_stop_self() { kill(getpid(), SIGSTOP); }
int platform_process_id() { return getpid(); }
int platform_parent_id() { return getppid(); }
bool platform_input_is_terminal() { return isatty(STDIN_FILENO) != 0; }
bool platform_output_is_terminal() { return isatty(STDOUT_FILENO) != 0; }

bool platform_has_terminal() {
    pid_t group = tcgetpgrp(STDIN_FILENO);
    return group > 0 && group == getpgrp();
}

// As a job-control shell does: SIGTTOU held, so that handing the terminal
// over from a group that is losing it does not stop us.
void platform_hand_terminal(int group) {
    if (!isatty(STDIN_FILENO)) return;
    sigset_t ttou, before;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &before);
    // Group 0 takes the terminal back for our own group.
    tcsetpgrp(STDIN_FILENO, group != 0 ? group : getpgrp());
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

void platform_keep_terminal_mode() { mode_kept = tcgetattr(STDIN_FILENO, &kept_mode) == 0; }

void platform_put_back_terminal_mode() {
    if (!mode_kept) return;
    sigset_t ttou, before;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &before);
    tcsetattr(STDIN_FILENO, TCSADRAIN, &kept_mode);
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

// Returns 0 for a key, or the number of the signal that ended the wait. ISIG stays on, so ^C still
// arrives as a signal and not as a byte.
int platform_wait_for_key() {
    struct termios before, raw;
    if (tcgetattr(STDIN_FILENO, &before) != 0) return 0;
    raw = before;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);   // each press at once, unshown
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    int signal_number = 0;
    for (;;) {
        signal_number = take_pending(nullptr);
        if (signal_number == SIGCHLD) continue;   // a job's end is the loop's to see
        if (signal_number != 0) break;
        struct pollfd waits[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
        int ready = poll(waits, wake_pipe[0] >= 0 ? 2 : 1, -1);
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        if (waits[1].revents != 0) drain_pipe();
        if (waits[0].revents != 0) {
            // Room for a key that sends several bytes, such as an arrow's escape sequence, so its
            // tail is not left behind as further input.
            char bytes[64];
            ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0 && terminal_hung_up(POLLHUP)) signal_number = SIGHUP;
            break;
        }
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &before);
    return signal_number;
}

void platform_end_with_parent(int parent_at_start) {
    prctl(PR_SET_PDEATHSIG, SIGHUP);
    // A parent that ended before the setting took hold sends nothing.
    if (getppid() != parent_at_start) kill(getpid(), SIGHUP);
}

// Carries on after a partial write or EINTR; any other error drops the rest, and the caller is not
// told.
void platform_write_stream(int fd, const char* bytes, size_t count) {
    while (count > 0) {
        ssize_t n = write(fd, bytes, count);
        if (n > 0) {
            bytes += n;
            count -= static_cast<size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            return;
        }
    }
}

void platform_exit_now(int code) { _exit(code); }

// A caught signal ends the sleep early.
void platform_sleep(int milliseconds) { poll(nullptr, 0, milliseconds); }

// Runs question in a forked copy and collects what it writes to standard output. Returns its exit
// status, or -1 if the copy could not be made, was killed, or memory ran out. The caller owns the
// malloc'd text, which has no ending NUL and may be set even with -1.
int platform_answer_in_copy(int (*question)(void*), void* context, int input, char** text, size_t* length) {
    *text = nullptr;
    *length = 0;
    int answer[2];
    if (pipe2(answer, O_CLOEXEC) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        close(answer[0]);
        dup2(answer[1], STDOUT_FILENO);
        if (input >= 0) dup2(input, STDIN_FILENO);
        // _exit flushes no stdio buffers, so question must write straight to the descriptor or
        // flush for itself.
        _exit(question(context));
    }
    close(answer[1]);
    if (pid < 0) {
        close(answer[0]);
        return -1;
    }
    size_t room = 4096;
    char* bytes = static_cast<char*>(malloc(room));
    for (;;) {
        // Keeps 1024 bytes free for the next read: at length 3072 the first 4096 still suffice, at
        // 3073 the room doubles to 8192.
        if (bytes != nullptr && *length + 1024 > room) {
            char* more = static_cast<char*>(realloc(bytes, room * 2));
            if (more == nullptr) free(bytes);
            bytes = more;
            room *= 2;
        }
        char scratch[1024];
        // Without a buffer the output is still read and thrown away, so the copy does not block on
        // a full pipe and can be waited for.
        ssize_t n = read(answer[0], bytes != nullptr ? bytes + *length : scratch, 1024);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (bytes != nullptr) *length += static_cast<size_t>(n);
    }
    close(answer[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    *text = bytes;
    if (bytes == nullptr) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The name comes without its prefix, "INT" for SIGINT, and is null for an unknown number.
const char* platform_signal_name(int signal_number) { return sigabbrev_np(signal_number); }

bool platform_leads_session() { return getsid(0) == getpid(); }

void platform_prepare_conversions() {
    setlocale(LC_CTYPE, "");
    static iconv_t kept = iconv_open("UTF-8", "CP932");   // held for the run: the module stays loaded
    (void)kept;
}
