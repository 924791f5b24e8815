// Files: the probe (stat and glob), reading, and the launch file replaced
// whole, which a run that fails takes back.
#include <fcntl.h>
#include <glob.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "platform/posix/posix.h"

namespace posix {

// What a run that fails must take back: the temporary file being written and
// every file it became (the launch file, the menu's state file, the
// terminal's note). Plain buffers, so that a signal handler can unlink them.
char temporary_name[4096 + 8];
volatile sig_atomic_t temporary_pending = 0;
constexpr int WRITTEN_FILES = 8;   // room for more than the three kinds a run writes
char written_names[WRITTEN_FILES][4096];
volatile sig_atomic_t written_pending[WRITTEN_FILES] = {};

// Where path is noted, or -1.
int written_place(const char* path) {
    for (int i = 0; i < WRITTEN_FILES; i++)
        if (written_pending[i] && strcmp(written_names[i], path) == 0) return i;
    return -1;
}

// A path written again keeps its place; a new one takes a free place.
void note_written(const char* path) {
    size_t length = strlen(path);
    if (length >= sizeof written_names[0] || written_place(path) >= 0) return;
    for (int i = 0; i < WRITTEN_FILES; i++) {
        if (written_pending[i]) continue;
        memcpy(written_names[i], path, length + 1);
        written_pending[i] = 1;
        return;
    }
}

// A run that ends in failure or by a signal leaves no file of its own.
// Safe in a signal handler.
void take_back_written_files() {
    if (temporary_pending) unlink(temporary_name);
    temporary_pending = 0;
    for (int i = 0; i < WRITTEN_FILES; i++) {
        if (written_pending[i]) unlink(written_names[i]);
        written_pending[i] = 0;
    }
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

}  // namespace posix

using namespace posix;

int platform_probe(const char* name, int attributes) {
    if (has_wildcard(name)) return probe_pattern(name, attributes);
    struct stat status;
    if (stat(name, &status) == 0)
        return entry_matches(name, attributes) ? 0 : DOS_FILE_NOT_FOUND;
    if (errno == ENOTDIR || errno == ENAMETOOLONG || !directory_exists(name))
        return DOS_PATH_NOT_FOUND;
    return DOS_FILE_NOT_FOUND;
}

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
    memcpy(temporary_name, path, length);
    memcpy(temporary_name + length, ".XXXXXX", 8);
    // The handlers learn the name only once mkstemp has made the file (until
    // then the name may be another's file it tried), and no signal comes
    // between the two.
    sigset_t saved;
    hold_signals(&saved);
    int fd = mkstemp(temporary_name);   // mode 0600: the file is the user's own
    int error = fd < 0 ? errno : 0;
    if (fd >= 0) temporary_pending = 1;
    sigprocmask(SIG_SETMASK, &saved, nullptr);
    if (fd < 0) return error;
    // No fsync: the rename alone keeps a crashed or killed run from leaving a
    // partial file, and the wrapper reads the line at once.
    error = write_all(fd, bytes, count);
    if (close(fd) != 0 && error == 0) error = errno;
    bool ours_already = written_place(path) >= 0;   // written before in this run
    if (error == 0) note_written(path);
    if (error == 0 && rename(temporary_name, path) != 0) {
        error = errno;
        int place = written_place(path);
        if (!ours_already && place >= 0) written_pending[place] = 0;
    }
    if (error != 0) unlink(temporary_name);
    temporary_pending = 0;
    return error;
}

int platform_remove_file(const char* path) {
    if (unlink(path) != 0) return errno;
    int place = written_place(path);   // gone: nothing to take back
    if (place >= 0) written_pending[place] = 0;
    return 0;
}
