// Preloaded into the program: kills it with SIGKILL inside one step of
// replacing a file, so that a test can look at what a crash at that very
// point leaves behind. RUXMENU_KILL_AT names the step: "mkstemp",
// "write", "close" or "rename", then "-before" or "-after" the real
// call; "write-partial" lets half of the first write through, then kills.
// RUXMENU_KILL_SIGNAL and RUXMENU_OUTPUT_GONE_AFTER_RENAME vary the ending.
// Only calls on the temporary file count, so the screen output runs as usual;
// "nonblock" is the step that makes standard output non-blocking.
// RUXMENU_NO_TTYNAME makes ttyname fail, as for a terminal that cannot be
// opened again, so that the program uses its standard descriptors alone.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

int temporary_fd = -1;
char temporary_name[4096];

template <typename Function>
Function real(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool chosen(const char* step) {
    const char* wanted = getenv("RUXMENU_KILL_AT");
    return wanted != nullptr && strcmp(wanted, step) == 0;
}

// RUXMENU_KILL_SIGNAL=n sends signal n instead, which the program may catch.
void stop_here(const char* step) {
    if (!chosen(step)) return;
    const char* number = getenv("RUXMENU_KILL_SIGNAL");
    int signal_number = number != nullptr ? atoi(number) : SIGKILL;
    kill(getpid(), signal_number);
    if (signal_number == SIGKILL) for (;;) pause();
}

// RUXMENU_OUTPUT_GONE_AFTER_RENAME: from the rename on, standard output fails
// as a pipe whose reader has gone does.
bool output_gone = false;

}  // namespace

extern "C" int mkstemp(char* name) {
    stop_here("mkstemp-before");
    int fd = real<int (*)(char*)>("mkstemp")(name);
    if (fd >= 0) {
        temporary_fd = fd;
        strncpy(temporary_name, name, sizeof temporary_name - 1);
    }
    stop_here("mkstemp-after");
    return fd;
}

extern "C" ssize_t write(int fd, const void* bytes, size_t count) {
    auto real_write = real<ssize_t (*)(int, const void*, size_t)>("write");
    if (fd == STDOUT_FILENO && output_gone) {
        errno = EPIPE;
        return -1;
    }
    if (fd == temporary_fd) {
        stop_here("write-before");
        if (chosen("write-partial")) {
            real_write(fd, bytes, count / 2);
            stop_here("write-partial");
        }
    }
    ssize_t result = real_write(fd, bytes, count);
    if (fd == temporary_fd) stop_here("write-after");
    return result;
}

extern "C" int close(int fd) {
    bool ours = fd == temporary_fd;
    if (ours) stop_here("close-before");
    int result = real<int (*)(int)>("close")(fd);
    if (ours) {
        temporary_fd = -1;
        stop_here("close-after");
    }
    return result;
}

extern "C" int rename(const char* from, const char* to) {
    bool ours = strcmp(from, temporary_name) == 0;
    if (ours) stop_here("rename-before");
    int result = real<int (*)(const char*, const char*)>("rename")(from, to);
    if (ours && getenv("RUXMENU_OUTPUT_GONE_AFTER_RENAME") != nullptr) output_gone = true;
    if (ours) stop_here("rename-after");
    return result;
}

extern "C" int fcntl(int fd, int command, ...) {
    va_list rest;
    va_start(rest, command);
    long argument = va_arg(rest, long);
    va_end(rest);
    int result = real<int (*)(int, int, ...)>("fcntl")(fd, command, argument);
    if (fd == STDOUT_FILENO && command == F_SETFL && (argument & O_NONBLOCK) != 0)
        stop_here("nonblock");
    return result;
}

extern "C" char* ttyname(int fd) {
    if (getenv("RUXMENU_NO_TTYNAME") != nullptr) {
        errno = ENODEV;
        return nullptr;
    }
    return real<char* (*)(int)>("ttyname")(fd);
}
