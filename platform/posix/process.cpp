// The process: its start, arguments, environment, error line and end.
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "console/terminal_encoding.h"
#include "platform/posix/posix.h"

namespace {

int argument_count = 0;
char** argument_vector = nullptr;
bool stop_key_caught = false;   // ^Z on the terminal we read reaches note_stop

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

}  // namespace

using namespace posix;

void platform_start(int argc, char** argv) {
    argument_count = argc;
    argument_vector = argv;
    keep_standard_descriptors_open();
    unblock_the_signals_we_rely_on();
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
        stop_key_caught = install_unless_ignored(SIGTSTP, note_stop);
        install(SIGCONT, note_continue);
        if (!wait_for_foreground()) output_gone();
        enter_raw_mode();
    }
    drain_wakeups();   // brought to the foreground before anything was drawn
    continued = 0;
}

bool platform_can_stop() { return stop_key_caught; }

char** platform_arguments(int* count) {
    *count = argument_count;
    return argument_vector;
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

const char* platform_environment(const char* name) { return getenv(name); }
