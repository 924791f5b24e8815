// Signals and job control: the handlers that give the terminal back on every
// way out, and the notes of resize, stop and continue that the loop acts on.
#include <fcntl.h>
#include <signal.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>

#include "console/console.h"
#include "platform/posix/posix.h"

namespace posix {

struct termios original_mode;
struct termios raw_mode;
bool terminal_input = false;             // standard input is a terminal whose mode we take
volatile sig_atomic_t raw_mode_on = 0;   // the terminal is ours to give back
volatile sig_atomic_t screen_ours = 0;   // the exit bytes are still to be written
int output_flags = -1;   // standard output's file status flags at the start, for every way out
int exit_fd = -1;        // the terminal opened again for the exit bytes, non-blocking

// ---- resize, stop and continue: the handlers only note them; the loop acts ----
volatile sig_atomic_t screen_change = 0;
volatile sig_atomic_t stop_asked = 0;
volatile sig_atomic_t continued = 0;
int change_pipe[2] = {-1, -1};   // wakes a poll that began just before the signal

void wake_the_loop() {
    int saved = errno;
    if (change_pipe[1] >= 0 && write(change_pipe[1], "", 1) < 0) {
        // full: a wake-up is waiting already
    }
    errno = saved;
}

void note_screen_change(int) {
    screen_change = 1;
    wake_the_loop();
}

void note_stop(int) {
    continued = 0;   // a continue after this one means the job went on before we stopped
    stop_asked = 1;
    wake_the_loop();
}

void note_continue(int) {
    continued = 1;
    wake_the_loop();
}

// Emptied before the notes are looked at: a signal after the look leaves a
// byte that ends the next poll.
void drain_wakeups() {
    if (change_pipe[0] < 0) return;
    char drained[16];
    while (read(change_pipe[0], drained, sizeof drained) > 0) {
    }
}

// ---- the bytes that tidy the screen on the way out ----
// Two buffers: the handler always finds a whole one while the other is filled.
char exit_bytes[2][64];
volatile sig_atomic_t exit_bytes_ready = -1;   // index of the whole one, -1: none

// Writes all count bytes, retrying EINTR; 0, or the errno value of the write
// that failed (EIO for one that took nothing). Async-signal-safe.
int write_all(int fd, const char* bytes, size_t count) {
    while (count > 0) {
        ssize_t written = write(fd, bytes, count);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return written < 0 ? errno : EIO;
        bytes += written;
        count -= static_cast<size_t>(written);
    }
    return 0;
}

// Async-signal-safe, once per taking of the screen: colour reset, cursor
// shown and on column 1 below what was drawn, so the shell's prompt never
// lands inside the frame. A terminal that nobody reads must not hold the way
// out: the write does not block. It goes through a file description of our
// own, so the shell, which may be reading the terminal already (a parent
// that died), never finds its own non-blocking; where the terminal could
// not be opened again, standard output is made non-blocking for the write
// and gets back the flags it had at the start (whatever a signal
// interrupted, that copy is whole).
void write_to_terminal(const char* bytes, size_t count) {
    int saved = errno;
    if (exit_fd >= 0) {
        write_all(exit_fd, bytes, count);
    } else {
        if (output_flags >= 0) fcntl(STDOUT_FILENO, F_SETFL, output_flags | O_NONBLOCK);
        write_all(STDOUT_FILENO, bytes, count);
        if (output_flags >= 0) fcntl(STDOUT_FILENO, F_SETFL, output_flags);
    }
    errno = saved;
}

// The exit bytes, once, while the screen is ours; null when they are not to go.
const char* take_exit_bytes() {
    int ready = exit_bytes_ready;
    if (!screen_ours || ready < 0 || !output_terminal) return nullptr;
    screen_ours = 0;
    return exit_bytes[ready];
}

void write_exit_bytes() {
    if (const char* bytes = take_exit_bytes()) write_to_terminal(bytes, strlen(bytes));
}

// Of the exit bytes, the modes alone (ESC [ ? n h or l: mouse reports off, the
// cursor shown): a terminal another process group has taken back gets them,
// never a colour or a cursor position over what it shows now.
void write_exit_modes() {
    const char* bytes = take_exit_bytes();
    if (bytes == nullptr) return;
    char modes[sizeof exit_bytes[0]];
    size_t count = 0;
    for (size_t i = 0; bytes[i] != '\0'; ++i) {
        if (bytes[i] != 0x1b || bytes[i + 1] != '[' || bytes[i + 2] != '?') continue;
        size_t end = i + 3;
        while (bytes[end] >= '0' && bytes[end] <= '9') ++end;
        if (bytes[end] != 'h' && bytes[end] != 'l') continue;
        memcpy(modes + count, bytes + i, end + 1 - i);
        count += end + 1 - i;
        i = end;
    }
    write_to_terminal(modes, count);
}

// Every signal but the two that stop a background job touching its
// terminal: held, they would let it change the terminal from there.
void hold_signals(sigset_t* saved) {
    sigset_t all;
    sigfillset(&all);
    sigdelset(&all, SIGTTOU);
    sigdelset(&all, SIGTTIN);
    sigprocmask(SIG_BLOCK, &all, saved);
}

// Signals are held while the mode changes, so a handler never sees the
// terminal raw with the flag saying otherwise.
void change_terminal_mode(const struct termios* mode, int when, sig_atomic_t raw) {
    sigset_t saved;
    hold_signals(&saved);
    if (raw) raw_mode_on = 1;   // marked first: a raw terminal always has the flag
    bool changed = tcsetattr(STDIN_FILENO, when, mode) == 0;
    if (!raw || !changed) raw_mode_on = 0;
    sigprocmask(SIG_SETMASK, &saved, nullptr);
}

// The exit bytes from the loop, never twice with a handler's.
void write_exit_bytes_held() {
    sigset_t saved;
    hold_signals(&saved);
    write_exit_bytes();
    sigprocmask(SIG_SETMASK, &saved, nullptr);
}

void restore_terminal(int when) {
    if (raw_mode_on) change_terminal_mode(&original_mode, when, 0);
}

// In a handler: the signals are held already, and nothing may be waited for.
// The mode goes back even when the shell has taken the foreground since (a
// parent that died): it is ours to undo, and nobody else will.
void restore_terminal_now() {
    if (raw_mode_on) {
        tcsetattr(STDIN_FILENO, TCSANOW, &original_mode);
        raw_mode_on = 0;
    }
}

void enter_raw_mode() { change_terminal_mode(&raw_mode, TCSADRAIN, 1); }

// A job in the background never changes the terminal: it waits, stopped by
// SIGTTOU as any program that touches its terminal from there, until the
// shell brings it to the foreground. tcdrain changes nothing, yet the kernel
// stops a background caller. False when that can never happen (a process
// group left without its shell: EIO). A terminal without job control is
// taken as always. SIGTTOU left ignored by whoever started us (a confined
// wrapper) would let tcdrain pass and the loop spin: it is at its default
// for the wait.
bool wait_for_foreground() {
    struct sigaction at_default{}, before;
    at_default.sa_handler = SIG_DFL;
    sigaction(SIGTTOU, &at_default, &before);
    bool foreground = true;
    for (;;) {
        pid_t owner = tcgetpgrp(STDIN_FILENO);
        if (owner < 0 || owner == getpgrp()) break;
        if (tcdrain(STDIN_FILENO) != 0 && errno != EINTR) {
            foreground = false;
            break;
        }
    }
    sigaction(SIGTTOU, &before, nullptr);
    return foreground;
}

// The mode of the start comes back only while the terminal still has the
// raw mode we set: a shell that has taken the terminal since and set its own
// keeps it. Every signal is held, SIGTTOU too: outside the foreground the
// change would stop us, or fail in a process group left without its shell.
// The terminal is not ours to give back after this.
void give_back_mode_still_ours() {
    sigset_t all, saved;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &saved);
    struct termios now;
    if (raw_mode_on && tcgetattr(STDIN_FILENO, &now) == 0 && now.c_iflag == raw_mode.c_iflag &&
        now.c_oflag == raw_mode.c_oflag && now.c_lflag == raw_mode.c_lflag)
        tcsetattr(STDIN_FILENO, TCSANOW, &original_mode);
    raw_mode_on = 0;
    sigprocmask(SIG_SETMASK, &saved, nullptr);
}

// Another process group has the terminal though we were never stopped: the
// shell took it back when the job's first process died (a killed `su -l`),
// the rest of the job going on. One ioctl, no write.
bool terminal_lost() {
    if (!terminal_input) return false;
    pid_t owner = tcgetpgrp(STDIN_FILENO);
    return owner >= 0 && owner != getpgrp();
}

// Nothing more is drawn over the shell: of the exit bytes only the modes go
// out (mouse reports off), the terminal's mode goes back where it is still
// ours, then the job waits, stopped, as in the background and takes the
// terminal and the screen again in the foreground, or it ends where no shell
// will ever hand the terminal back.
void wait_after_losing_the_terminal() {
    sigset_t saved;
    hold_signals(&saved);
    write_exit_modes();
    sigprocmask(SIG_SETMASK, &saved, nullptr);
    give_back_mode_still_ours();
    take_terminal_again();
    continued = 0;   // the continue that brought us back, if any, is taken care of
}

void install(int signal_number, void (*handler)(int)) {
    struct sigaction action{};
    action.sa_handler = handler;
    action.sa_flags = SA_RESTART;
    sigfillset(&action.sa_mask);   // one handler at a time
    sigaction(signal_number, &action, nullptr);
}

// Async-signal-safe, with the signals held; each step runs once, whoever
// comes first, the loop or a handler.
void give_back_now() {
    write_exit_bytes();
    restore_terminal_now();
    take_back_written_files();
}

// The break key: the process ends at once with code 1, output left as it is.
void on_break(int) {
    give_back_now();
    _exit(EXIT_BREAK);
}

[[noreturn]] void output_gone();

// Ends the process by signal_number at its default action, so the parent
// sees what happened.
void die_of(int signal_number) {
    signal(signal_number, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal_number);
    raise(signal_number);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    _exit(128 + signal_number);   // not reached for a signal that ends the process
}

// Termination and fatal signals: give the terminal back, then die of the
// same signal so the parent sees what happened.
void on_fatal(int signal_number) {
    give_back_now();
    die_of(signal_number);
}

// ^Z, in the loop: the terminal goes back to the shell as on the way out
// (its "Stopped" line and prompt below the frame), then the process stops.
// A shell that took the terminal back before the mode went back (the job's
// other processes, a wrapper, stopped first) stops us on the way with
// SIGTTOU, or continues the job before we got here; its fg has continued us
// then, and stopping now would leave the job stopped with nobody to
// continue it.
void stop_here() {
    write_exit_bytes_held();
    restore_terminal(TCSANOW);
    if (!continued) {
        signal(SIGTSTP, SIG_DFL);
        raise(SIGTSTP);   // stops here until SIGCONT
        install(SIGTSTP, note_stop);
    }
    continued = 1;    // an orphaned process group is not stopped: it goes on as continued
}

// After a continue: the terminal, in the foreground only, and the screen are
// taken again (stopped from outside, the shell may have changed the mode).
void take_terminal_again() {
    if (terminal_input) {
        if (!wait_for_foreground()) output_gone();   // no shell will ever hand it back
        enter_raw_mode();
    }
    screen_ours = 1;
    screen_change = 1;   // the screen may show anything now
}

// A signal ignored by whoever started us (nohup, a background job) stays
// ignored; true when the handler was installed.
bool install_unless_ignored(int signal_number, void (*handler)(int)) {
    struct sigaction current;
    if (sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
        return false;
    install(signal_number, handler);
    return true;
}

// The signals the program acts on, unblocked: a mask inherited from whoever
// started us must not hold them (with SIGTTOU held, a job in the background
// is never stopped by its terminal and spins instead of waiting for fg).
void unblock_the_signals_we_rely_on() {
    sigset_t ours;
    sigemptyset(&ours);
    for (int s : {SIGTTOU, SIGTTIN, SIGTSTP, SIGCONT, SIGWINCH, SIGINT, SIGHUP, SIGTERM, SIGQUIT, SIGALRM})
        sigaddset(&ours, s);
    sigprocmask(SIG_UNBLOCK, &ours, nullptr);
}

// Every signal whose default action ends the process gives the terminal back
// first. Those a caller may ignore on purpose stay ignored; the faults of the
// program itself are always caught.
void install_fatal_handlers() {
    for (int s : {SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                  SIGXCPU, SIGSYS, SIGTRAP, SIGPWR, SIGSTKFLT, SIGIO})
        install_unless_ignored(s, on_fatal);
    for (int s = SIGRTMIN; s <= SIGRTMAX; s++) install_unless_ignored(s, on_fatal);
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        install(s, on_fatal);
}

void output_gone() {
    give_back_mode_still_ours();
    take_back_written_files();
    _exit(EXIT_BREAK);
}

// A parent that is gone (a wrapper killed) leaves the program drawing over
// the shell that took the terminal back: its death is a hang-up. Whoever
// made hang-ups ignored (nohup) keeps the program on.
void end_with_the_parent() {
#ifdef __linux__
    struct sigaction hangup;
    if (sigaction(SIGHUP, nullptr, &hangup) != 0 || hangup.sa_handler == SIG_IGN) return;
    pid_t parent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGHUP);
    if (getppid() != parent) raise(SIGHUP);   // it died before the watch began
#endif
}

}  // namespace posix

using namespace posix;

void platform_set_exit_bytes(const char* bytes) {
    int next = exit_bytes_ready == 0 ? 1 : 0;
    size_t length = strlen(bytes);
    if (length >= sizeof exit_bytes[next]) length = sizeof exit_bytes[next] - 1;
    memcpy(exit_bytes[next], bytes, length);
    exit_bytes[next][length] = '\0';
    exit_bytes_ready = next;
}
