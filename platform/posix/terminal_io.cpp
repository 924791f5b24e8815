// The platform under the console: termios, poll, the clock, stat and glob,
// signals. Nothing above console/ touches the operating system.
#include <fcntl.h>
#include <glob.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <sys/stat.h>
#include <sys/uio.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>

#include "console/console.h"
#include "console/terminal_encoding.h"

namespace {

int argument_count = 0;
char** argument_vector = nullptr;

struct termios original_mode;
struct termios raw_mode;
bool terminal_input = false;             // standard input is a terminal whose mode we take
int input_fd = STDIN_FILENO;             // the terminal opened again, non-blocking; or standard input
volatile sig_atomic_t raw_mode_on = 0;   // the terminal is ours to give back
volatile sig_atomic_t screen_ours = 0;   // the exit bytes are still to be written
int output_flags = -1;   // standard output's file status flags at the start, for every way out
int exit_fd = -1;        // the terminal opened again for the exit bytes, non-blocking
int input_flags = -1;    // standard input's file status flags at the start

constexpr size_t READ_CHUNK = 256;
unsigned char input_bytes[2 * READ_CHUNK];   // typed UTF-8 can become two bytes a byte
size_t input_next = 0;
size_t input_end = 0;

// On a UTF-8 terminal the Shift-JIS screen is converted on its way out and
// typed characters on their way in; elsewhere the bytes pass untouched. The
// locale guesses first; the terminal probe may correct it.
bool utf8_terminal = false;
int output_form = OUTPUT_SJIS;
bool one_terminal = false;      // standard input and output are terminals
bool output_terminal = false;   // standard output is a terminal
SjisStream outgoing{};
Utf8Stream incoming{};
char converted[sjis_utf8_capacity(32768)];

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
void write_exit_bytes() {
    int ready = exit_bytes_ready;
    if (!screen_ours || ready < 0 || !output_terminal) return;
    screen_ours = 0;
    int saved = errno;
    if (exit_fd >= 0) {
        write_all(exit_fd, exit_bytes[ready], strlen(exit_bytes[ready]));
    } else {
        if (output_flags >= 0) fcntl(STDOUT_FILENO, F_SETFL, output_flags | O_NONBLOCK);
        write_all(STDOUT_FILENO, exit_bytes[ready], strlen(exit_bytes[ready]));
        if (output_flags >= 0) fcntl(STDOUT_FILENO, F_SETFL, output_flags);
    }
    errno = saved;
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

// What a run that fails must take back: the temporary file being written and
// the file it became. Plain buffers, so that a signal handler can unlink them.
char temporary_name[4096 + 8];
volatile sig_atomic_t temporary_pending = 0;
char written_name[4096];
volatile sig_atomic_t written_pending = 0;

void note_written(const char* path) {
    size_t length = strlen(path);
    if (length >= sizeof written_name) return;
    written_pending = 0;
    memcpy(written_name, path, length + 1);
    written_pending = 1;
}

// A run that ends in failure or by a signal leaves no launch file of its
// own. Safe in a signal handler.
void take_back_written_files() {
    if (temporary_pending) unlink(temporary_name);
    if (written_pending) unlink(written_name);
    temporary_pending = 0;
    written_pending = 0;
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
// taken as always.
bool wait_for_foreground() {
    for (;;) {
        pid_t owner = tcgetpgrp(STDIN_FILENO);
        if (owner < 0 || owner == getpgrp()) return true;
        if (tcdrain(STDIN_FILENO) != 0 && errno != EINTR) return false;
    }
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
void stop_here() {
    write_exit_bytes_held();
    restore_terminal(TCSANOW);
    signal(SIGTSTP, SIG_DFL);
    raise(SIGTSTP);   // stops here until SIGCONT
    install(SIGTSTP, note_stop);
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

// A signal ignored by whoever started us (nohup, a background job) stays ignored.
void install_unless_ignored(int signal_number, void (*handler)(int)) {
    struct sigaction current;
    if (sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
        return;
    install(signal_number, handler);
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

// A closed standard descriptor would be taken by the next file opened, and
// screen bytes would land in that file.
void keep_standard_descriptors_open() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; fd++) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (fd == STDOUT_FILENO) _exit(EXIT_BREAK);   // nowhere to show the menu
        if (null >= 0 && null != fd) {
            dup2(null, fd);
            close(null);
        }
    }
}

void make_raw_mode() {
    raw_mode = original_mode;
    raw_mode.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw_mode.c_oflag &= ~OPOST;                        // bytes reach the screen as written
    raw_mode.c_lflag &= ~(ECHO | ECHONL | ICANON | IEXTEN);   // ISIG stays: ^C breaks
    raw_mode.c_cflag &= ~(CSIZE | PARENB);
    raw_mode.c_cflag |= CS8;
    raw_mode.c_cc[VMIN] = 1;
    raw_mode.c_cc[VTIME] = 0;
}

// Standard input or output has gone away: leave as the break key does.
[[noreturn]] void input_gone() {
    flush_output();
    platform_exit(EXIT_BREAK);
}

void output_gone() {
    restore_terminal(TCSANOW);
    take_back_written_files();
    _exit(EXIT_BREAK);
}

void write_bytes(const char* bytes, size_t count) {
    while (count > 0) {
        ssize_t written = write(STDOUT_FILENO, bytes, count);
        if (written < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                struct pollfd out{STDOUT_FILENO, POLLOUT, 0};
                poll(&out, 1, -1);
                continue;
            }
            output_gone();
        }
        bytes += written;
        count -= static_cast<size_t>(written);
    }
}

// Bytes that pass the conversion (the probe), sent in the same write as the
// screen bytes that follow them, so the first frame leaves no later for them.
char raw_prefix[64];
size_t raw_prefix_length = 0;

void write_after_prefix(const char* bytes, size_t count) {
    if (raw_prefix_length == 0) {
        write_bytes(bytes, count);
        return;
    }
    struct iovec parts[2] = {{raw_prefix, raw_prefix_length}, {const_cast<char*>(bytes), count}};
    ssize_t written = writev(STDOUT_FILENO, parts, 2);
    size_t done = written > 0 ? static_cast<size_t>(written) : 0;
    size_t prefix_done = done < raw_prefix_length ? done : raw_prefix_length;
    write_bytes(raw_prefix + prefix_done, raw_prefix_length - prefix_done);   // a short write's rest
    raw_prefix_length = 0;
    size_t bytes_done = done - prefix_done;
    write_bytes(bytes + bytes_done, count - bytes_done);
}

bool codeset_is_utf8() {
    const char* codeset = nl_langinfo(CODESET);
    return strcmp(codeset, "UTF-8") == 0 || strcmp(codeset, "utf8") == 0;
}

bool locale_is_utf8() {
    if (setlocale(LC_CTYPE, "") == nullptr) return false;
    return codeset_is_utf8();
}

// The conversion measures widths with wcwidth, which needs a UTF-8 LC_CTYPE
// even when the locale is C and only the terminal speaks UTF-8.
void use_utf8_widths() {
    if (codeset_is_utf8()) return;
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
        if (setlocale(LC_CTYPE, name) != nullptr) return;
}

// The terminal on fd opened again, non-blocking: a file description of our
// own, whose flags the shell's never shares. -1 when it cannot be (another
// user's terminal after su, a name that is no longer this device).
int terminal_of_our_own(int fd, int access) {
    const char* name = ttyname(fd);
    int own = name != nullptr ? open(name, access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC) : -1;
    struct stat ours, theirs;
    if (own >= 0 && (fstat(own, &ours) != 0 || fstat(fd, &theirs) != 0 ||
                     ours.st_rdev != theirs.st_rdev || !isatty(own))) {
        close(own);
        own = -1;
    }
    return own;
}

void watch_the_terminal() {
    output_terminal = isatty(STDOUT_FILENO);
    one_terminal = output_terminal && isatty(STDIN_FILENO);
    if ((!output_terminal && !isatty(STDIN_FILENO)) || pipe(change_pipe) != 0) return;
    for (int fd : change_pipe) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    if (!output_terminal) return;
    output_flags = fcntl(STDOUT_FILENO, F_GETFL);
    if (exit_fd >= 0) close(exit_fd);
    exit_fd = terminal_of_our_own(STDOUT_FILENO, O_WRONLY);
    screen_ours = 1;
    install(SIGWINCH, note_screen_change);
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

// A read of the terminal never blocks: bytes that poll saw can be gone by
// the read (^Z and ^C flush them), and a read that waited would hold the
// loop past fg until the next key. Through a description of our own the
// read is non-blocking; without one, standard input is non-blocking for the
// read alone, with the signals held, and gets back the flags of the start.
void open_input_of_our_own() {
    if (input_fd != STDIN_FILENO) close(input_fd);
    int own = terminal_of_our_own(STDIN_FILENO, O_RDONLY);
    input_fd = own >= 0 ? own : STDIN_FILENO;
    input_flags = fcntl(STDIN_FILENO, F_GETFL);
}

ssize_t read_input(unsigned char* bytes, size_t size) {
    if (input_fd != STDIN_FILENO || !terminal_input || input_flags < 0)
        return read(input_fd, bytes, size);
    sigset_t saved;
    hold_signals(&saved);
    fcntl(STDIN_FILENO, F_SETFL, input_flags | O_NONBLOCK);
    ssize_t got = read(STDIN_FILENO, bytes, size);
    int error = errno;
    fcntl(STDIN_FILENO, F_SETFL, input_flags);
    sigprocmask(SIG_SETMASK, &saved, nullptr);
    errno = error;
    return got;
}

size_t take_typed_bytes(const unsigned char* raw, size_t count) {
    if (!utf8_terminal) {
        memcpy(input_bytes, raw, count);
        return count;
    }
    size_t length = 0;
    for (size_t i = 0; i < count; i++)
        length += static_cast<size_t>(utf8_to_sjis(&incoming, raw[i], input_bytes + length));
    return length;
}

bool has_wildcard(const char* name) { return strpbrk(name, "*?[") != nullptr; }

bool entry_matches(const char* name, int attributes) {
    struct stat status;
    if (stat(name, &status) != 0) return false;
    if (S_ISREG(status.st_mode)) return true;
    return S_ISDIR(status.st_mode) && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Whether the directory part of name exists; "no such directory" is code 3.
bool directory_exists(const char* name) {
    const char* slash = strrchr(name, '/');
    if (slash == nullptr) return true;
    size_t length = slash == name ? 1 : static_cast<size_t>(slash - name);
    char* directory = strndup(name, length);
    if (directory == nullptr) return true;
    struct stat status;
    bool exists = stat(directory, &status) == 0 && S_ISDIR(status.st_mode);
    free(directory);
    return exists;
}

int probe_pattern(const char* name, int attributes) {
    glob_t found;
    int result = glob(name, GLOB_NOSORT, nullptr, &found);
    bool matched = false;
    if (result == 0)
        for (size_t i = 0; i < found.gl_pathc && !matched; i++)
            matched = entry_matches(found.gl_pathv[i], attributes);
    globfree(&found);
    if (matched) return 0;
    return directory_exists(name) ? DOS_NO_MORE_FILES : DOS_PATH_NOT_FOUND;
}

}  // namespace

void platform_start(int argc, char** argv) {
    argument_count = argc;
    argument_vector = argv;
    keep_standard_descriptors_open();
    signal(SIGPIPE, SIG_IGN);   // a closed output shows as EPIPE instead
    signal(SIGXFSZ, SIG_IGN);   // a file size limit shows as EFBIG: a clear error
    install_unless_ignored(SIGINT, on_break);
    install_fatal_handlers();
    utf8_terminal = isatty(STDOUT_FILENO) && locale_is_utf8();
    output_form = utf8_terminal ? OUTPUT_UTF8 : OUTPUT_SJIS;
    watch_the_terminal();
    end_with_the_parent();
    if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &original_mode) == 0) {
        terminal_input = true;
        open_input_of_our_own();
        make_raw_mode();
        install_unless_ignored(SIGTSTP, note_stop);
        install(SIGCONT, note_continue);
        if (!wait_for_foreground()) output_gone();
        enter_raw_mode();
    }
    drain_wakeups();   // brought to the foreground before anything was drawn
    continued = 0;
}

char** platform_arguments(int* count) {
    *count = argument_count;
    return argument_vector;
}

void platform_write(const char* bytes, size_t count) {
    if (!utf8_terminal) {
        write_after_prefix(bytes, count);
        return;
    }
    const size_t piece = sizeof converted / 3;   // whole frames fit in one piece
    for (size_t done = 0; done < count; done += piece) {
        size_t part = count - done < piece ? count - done : piece;
        size_t length = sjis_to_utf8(&outgoing, reinterpret_cast<const unsigned char*>(bytes) + done,
                                     part, converted);
        write_after_prefix(converted, length);
    }
}

bool loop_work_noted() { return stop_asked || continued || screen_change; }

int platform_read_byte(int timeout_ms) {
    while (input_next == input_end) {
        drain_wakeups();
        if (stop_asked) {
            stop_asked = 0;
            stop_here();
        }
        if (continued) {
            continued = 0;
            take_terminal_again();
        }
        if (screen_change) {
            screen_change = 0;
            return PLATFORM_SCREEN_CHANGED;
        }
        struct pollfd in[2] = {{input_fd, POLLIN, 0}, {change_pipe[0], POLLIN, 0}};
        int ready = poll(in, change_pipe[0] >= 0 ? 2 : 1, timeout_ms);
        if (ready < 0 && errno != EINTR) input_gone();
        if (ready <= 0 || in[0].revents == 0) {   // timed out, a signal, or only the wake-up pipe
            if (timeout_ms < 0 || loop_work_noted()) continue;
            return -1;
        }
        if ((in[0].revents & POLLIN) == 0) input_gone();   // POLLHUP, POLLERR, POLLNVAL
        unsigned char raw[READ_CHUNK];
        ssize_t got = read_input(raw, sizeof raw);
        if (got <= 0 && !(got < 0 && (errno == EINTR || errno == EAGAIN))) input_gone();
        if (got > 0) {
            input_next = 0;
            input_end = take_typed_bytes(raw, static_cast<size_t>(got));
        }
        // Polling again with the whole timeout could sleep past the caller's
        // deadline; the caller knows how much of it is left.
        if (input_next == input_end && timeout_ms >= 0) return -1;
    }
    return input_bytes[input_next++];
}

void platform_clock(DateRecord* date, TimeRecord* time, int* milliseconds) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm local;
    if (localtime_r(&now.tv_sec, &local) == nullptr) {
        // A clock beyond the calendar's range shows the epoch, a defined date.
        time_t epoch = 0;
        gmtime_r(&epoch, &local);
    }
    *milliseconds = static_cast<int>(now.tv_nsec / 1000000);
    fill_clock_records(local, *milliseconds, date, time);
}

int platform_probe(const char* name, int attributes) {
    if (has_wildcard(name)) return probe_pattern(name, attributes);
    struct stat status;
    if (stat(name, &status) == 0)
        return entry_matches(name, attributes) ? 0 : DOS_FILE_NOT_FOUND;
    if (errno == ENOTDIR || errno == ENAMETOOLONG || !directory_exists(name))
        return DOS_PATH_NOT_FOUND;
    return DOS_FILE_NOT_FOUND;
}

void platform_error(const char* text) {
    write_all(STDERR_FILENO, text, strlen(text));
    if (write(STDERR_FILENO, "\n", 1) < 0) return;
}

void platform_exit(int code) {
    if (code != 0) write_exit_bytes_held();   // the launch's own end has put the cursor
    screen_ours = 0;
    if (utf8_terminal) {
        char rest[1];
        size_t length = sjis_to_utf8_finish(&outgoing, rest);
        if (length > 0) write_bytes(rest, length);
    }
    restore_terminal(TCSADRAIN);
    if (code != 0) take_back_written_files();
    exit(code);
}

// ---- the terminal ----

bool platform_is_terminal() { return one_terminal; }

bool platform_terminal_size(int* columns, int* rows) {
    struct winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0)
        return false;
    *columns = size.ws_col;
    *rows = size.ws_row;
    return true;
}

int platform_output_form() { return output_form; }

void platform_set_output_form(int form) {
    flush_output();   // what was written goes out in the form it was written for
    output_form = form;
    utf8_terminal = form != OUTPUT_SJIS;
    if (utf8_terminal) use_utf8_widths();
    sjis_set_ambiguous_wide(form == OUTPUT_UTF8_WIDE);
    outgoing = SjisStream{};
    incoming = Utf8Stream{};
}

void platform_write_raw(const char* bytes, size_t count) {
    if (raw_prefix_length + count > sizeof raw_prefix) {
        write_after_prefix(bytes, count);
        return;
    }
    memcpy(raw_prefix + raw_prefix_length, bytes, count);
    raw_prefix_length += count;
}

void platform_set_exit_bytes(const char* bytes) {
    int next = exit_bytes_ready == 0 ? 1 : 0;
    size_t length = strlen(bytes);
    if (length >= sizeof exit_bytes[next]) length = sizeof exit_bytes[next] - 1;
    memcpy(exit_bytes[next], bytes, length);
    exit_bytes[next][length] = '\0';
    exit_bytes_ready = next;
}

long long platform_milliseconds() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Unsigned, so that a clock set absurdly far (a test's fake time) wraps
    // instead of overflowing; only differences are used.
    unsigned long long ms = static_cast<unsigned long long>(now.tv_sec) * 1000ULL +
                            static_cast<unsigned long long>(now.tv_nsec / 1000000);
    return static_cast<long long>(ms & 0x3FFFFFFFFFFFFFFFULL);
}

const char* platform_environment(const char* name) { return getenv(name); }

// ---- files ----

int platform_open_file(const char* name) {
    // O_NONBLOCK: a FIFO with no writer would hold the open for ever.
    int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

int platform_read_file(int handle, char* buffer, int count) {
    for (;;) {
        ssize_t got = read(handle, buffer, static_cast<size_t>(count));
        if (got >= 0) return static_cast<int>(got);
        if (errno != EINTR) return -1;
    }
}

void platform_close_file(int handle) { close(handle); }

int platform_replace_file(const char* path, const char* bytes, size_t count) {
    size_t length = strlen(path);
    if (length + 8 > sizeof temporary_name) return ENAMETOOLONG;
    // The name is known to the signal handlers before the file exists.
    memcpy(temporary_name, path, length);
    memcpy(temporary_name + length, ".XXXXXX", 8);
    temporary_pending = 1;
    int fd = mkstemp(temporary_name);   // mode 0600: the file is the user's own
    if (fd < 0) {
        temporary_pending = 0;
        return errno;
    }
    // No fsync: the rename alone keeps a crashed or killed run from leaving a
    // partial file, and the wrapper reads the line at once.
    int error = write_all(fd, bytes, count);
    if (close(fd) != 0 && error == 0) error = errno;
    if (error == 0) note_written(path);
    if (error == 0 && rename(temporary_name, path) != 0) {
        error = errno;
        written_pending = 0;
    }
    if (error != 0) unlink(temporary_name);
    temporary_pending = 0;
    return error;
}

int platform_remove_file(const char* path) { return unlink(path) == 0 ? 0 : errno; }
