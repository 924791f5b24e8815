// Text files as the DOS text mode gave them: CR bytes vanish, Ctrl-Z ends the
// file, and written line feeds become CR LF. The bytes come and go through
// the platform's file operations.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console/console.h"

namespace {
constexpr int READ_CHUNK = 8192;
}

struct TextFile {
    int handle;
    int next, end;   // unread bytes of chunk
    bool ended;      // end of file, an error or a Ctrl-Z byte: nothing more is read
    char chunk[READ_CHUNK];
};

TextFile* open_text_file(const char* name) {
    int handle = platform_open_file(name);
    if (handle < 0) return nullptr;
    TextFile* file = static_cast<TextFile*>(malloc(sizeof(TextFile)));
    if (file == nullptr) {
        platform_close_file(handle);
        return nullptr;
    }
    file->handle = handle;
    file->next = file->end = 0;
    file->ended = false;
    return file;
}

namespace {

// The next byte, or -1 at the end of the file or on a read error.
int next_byte(TextFile* file) {
    if (file->next == file->end) {
        int got = platform_read_file(file->handle, file->chunk, READ_CHUNK);
        if (got <= 0) return -1;
        file->next = 0;
        file->end = got;
    }
    return static_cast<unsigned char>(file->chunk[file->next++]);
}

}  // namespace

char* read_text_line(char* buffer, int bound, TextFile* file) {
    int stored = 0;
    while (!file->ended && stored < bound - 1) {
        int c = next_byte(file);
        if (c < 0 || c == 0x1A) {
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
    platform_close_file(file->handle);
    free(file);
}

int replace_text_file(const char* path, const char* text) {
    size_t length = strlen(text);
    size_t lines = 0;
    for (const char* p = text; (p = strchr(p, '\n')) != nullptr; ++p) ++lines;
    char* bytes = static_cast<char*>(malloc(length + lines + 1));
    if (bytes == nullptr) return ENOMEM;
    size_t count = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '\n') bytes[count++] = '\r';
        bytes[count++] = *p;
    }
    int error = platform_replace_file(path, bytes, count);
    free(bytes);
    return error;
}
