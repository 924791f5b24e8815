// What ruxmenu-run tells an administrator and the system log: a command's
// output for the login check, the log lines of what was run.
#include <errno.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <syslog.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

// Runs a command and collects its output, writes lines to the system log, and gives the local time
// and the terminal's name as text. The command's standard output and error share one pipe, which
// the parent reads to its end before waiting, so a child with much output cannot stall on a full
// pipe. The caller gets a malloc'd buffer to free, with its length apart and no terminating null.
int platform_command_output(const char* const* arguments, char** text, size_t* length) {
    *text = nullptr;
    *length = 0;
    int pipe_ends[2];
    if (pipe2(pipe_ends, O_CLOEXEC) != 0) return -1;
    pid_t pid = fork();
    if (pid < 0) {
        close(pipe_ends[0]);
        close(pipe_ends[1]);
        return -1;
    }
    if (pid == 0) {
        int nothing = open("/dev/null", O_RDONLY);
        if (nothing >= 0) dup2(nothing, 0);
        dup2(pipe_ends[1], 1);
        dup2(pipe_ends[1], 2);
        execv(arguments[0], const_cast<char* const*>(arguments));
        _exit(127);
    }
    // While the parent held this write end, read would never report end of file.
    close(pipe_ends[1]);
    size_t size = 0;
    char* bytes = nullptr;
    for (;;) {
        // Each read gets at least 4096 free bytes; size grows 4096, 12288, 28672.
        if (*length + 4096 > size) {
            size = size * 2 + 4096;
            char* grown = static_cast<char*>(realloc(bytes, size));
            if (grown == nullptr) break;
            bytes = grown;
        }
        ssize_t got = read(pipe_ends[0], bytes + *length, size - *length);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        *length += static_cast<size_t>(got);
    }
    close(pipe_ends[0]);
    *text = bytes;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void platform_system_log(const char* tag, const char* text) {
    static bool opened = false;
    // openlog keeps the pointer, so the first call's tag must outlive later calls.
    if (!opened) openlog(tag, LOG_PID, LOG_AUTHPRIV);
    opened = true;
    syslog(LOG_AUTHPRIV | LOG_INFO, "%s", text);
}

void platform_local_time_text(char* text, size_t size) {
    time_t now = time(nullptr);
    struct tm local;
    if (localtime_r(&now, &local) == nullptr || strftime(text, size, "%Y-%m-%dT%H:%M:%S%z", &local) == 0)
        snprintf(text, size, "%lld", static_cast<long long>(now));
}

bool platform_terminal_name(char* name, size_t size) { return ttyname_r(0, name, size) == 0; }
