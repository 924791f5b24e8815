// Text files as the DOS text mode gave them: CR bytes vanish, Ctrl-Z ends the
// file, and written line feeds become CR LF.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console.h"

struct TextFile {
    FILE* stream;
    bool ended;   // a Ctrl-Z byte was met: nothing after it is read
};

TextFile* open_text_file(const char* name) {
    FILE* stream = fopen(name, "r");
    if (stream == nullptr) return nullptr;
    struct stat status;
    // A directory opens on Linux but can never be read as text.
    if (fstat(fileno(stream), &status) != 0 || S_ISDIR(status.st_mode)) {
        fclose(stream);
        return nullptr;
    }
    TextFile* file = static_cast<TextFile*>(malloc(sizeof(TextFile)));
    if (file == nullptr) {
        fclose(stream);
        return nullptr;
    }
    file->stream = stream;
    file->ended = false;
    return file;
}

char* read_text_line(char* buffer, int bound, TextFile* file) {
    int stored = 0;
    while (!file->ended && stored < bound - 1) {
        int c = getc_unlocked(file->stream);
        if (c == EOF || c == 0x1A) {
            file->ended = true;
            break;
        }
        if (c == '\r') continue;
        buffer[stored++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    if (stored == 0) return nullptr;
    buffer[stored] = '\0';
    return buffer;
}

void close_text_file(TextFile* file) {
    fclose(file->stream);
    free(file);
}

namespace {

int write_all(int fd, const char* bytes, size_t count) {
    while (count > 0) {
        ssize_t written = write(fd, bytes, count);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes += written;
        count -= static_cast<size_t>(written);
    }
    return 0;
}

int write_with_crlf(int fd, const char* text) {
    for (const char* p = text; *p != '\0';) {
        const char* newline = strchr(p, '\n');
        size_t length = newline != nullptr ? static_cast<size_t>(newline - p) : strlen(p);
        if (int error = write_all(fd, p, length)) return error;
        if (newline == nullptr) break;
        if (int error = write_all(fd, "\r\n", 2)) return error;
        p = newline + 1;
    }
    return 0;
}

}  // namespace

int replace_text_file(const char* path, const char* text) {
    size_t length = strlen(path);
    char* temporary = static_cast<char*>(malloc(length + 8));
    if (temporary == nullptr) return ENOMEM;
    memcpy(temporary, path, length);
    memcpy(temporary + length, ".XXXXXX", 8);
    int fd = mkstemp(temporary);
    if (fd < 0) {
        int error = errno;
        free(temporary);
        return error;
    }
    mode_t mask = umask(0);
    umask(mask);
    int error = fchmod(fd, 0666 & ~mask) != 0 ? errno : 0;
    // No fsync: the rename alone keeps a crashed or killed run from leaving a
    // partial file, and the wrapper reads the line at once.
    if (error == 0) error = write_with_crlf(fd, text);
    if (close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && rename(temporary, path) != 0) error = errno;
    if (error != 0) unlink(temporary);
    free(temporary);
    return error;
}
