// The terminal's bytes: raw mode, output converted for a UTF-8 terminal,
// input read without blocking, the size and the output form.
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>

#include "console/console.h"
#include "console/terminal_encoding.h"
#include "platform/posix/posix.h"

namespace posix {

int input_fd = STDIN_FILENO;             // the terminal opened again, non-blocking; or standard input
int input_flags = -1;    // standard input's file status flags at the start

constexpr size_t READ_CHUNK = 256;
// Bytes 0..255 and PLATFORM_NO_FORM; typed UTF-8 can become two bytes a byte.
int input_bytes[2 * READ_CHUNK];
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
// An old-style mouse report, ESC [ M and three bytes, carries its column
// and row as bytes of their own (past 0x7F beyond column 95): they pass the
// conversion as they came. Bytes of ESC [ M matched so far, and bytes of
// the report still to come.
int report_start_seen = 0;
int report_bytes_left = 0;
char converted[sjis_utf8_capacity(32768)];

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

// Whether byte is one of an old-style mouse report's own three.
bool in_mouse_report(unsigned char byte) {
    if (report_bytes_left > 0) {
        report_bytes_left--;
        return true;
    }
    static const char START[] = "\x1b[M";
    if (byte == START[report_start_seen]) report_start_seen++;
    else report_start_seen = byte == START[0] ? 1 : 0;
    if (report_start_seen == 3) {
        report_start_seen = 0;
        report_bytes_left = 3;
    }
    return false;
}

size_t take_typed_bytes(const unsigned char* raw, size_t count) {
    size_t length = 0;
    for (size_t i = 0; i < count; i++) {
        if (!utf8_terminal || in_mouse_report(raw[i])) {
            input_bytes[length++] = raw[i];
            continue;
        }
        unsigned char sjis[2];
        int got = utf8_to_sjis(&incoming, raw[i], sjis);
        if (got == TYPED_NO_FORM) input_bytes[length++] = PLATFORM_NO_FORM;
        for (int k = 0; k < got; k++) input_bytes[length++] = sjis[k];
    }
    return length;
}

}  // namespace posix

using namespace posix;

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
        if (ready == 0 && terminal_lost()) {   // each wait that ran out: about once a second
            wait_after_losing_the_terminal();
            continue;
        }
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
    report_start_seen = report_bytes_left = 0;
}

void platform_write_raw(const char* bytes, size_t count) {
    if (raw_prefix_length + count > sizeof raw_prefix) {
        write_after_prefix(bytes, count);
        return;
    }
    memcpy(raw_prefix + raw_prefix_length, bytes, count);
    raw_prefix_length += count;
}
