// File probing and the command-tail area built from the argument vector.
#include <cstdlib>
#include <cstring>

#include "console/console.h"

// Only '*' and '?' are wildcards, as for the DOS search; the platform's
// pattern matcher would also read '[' as a set and '\\' as an escape, so
// both reach it escaped, and a name without a wildcard stays one name.
int find_file(const char* name, int attributes) {
    if (strpbrk(name, "*?[") == nullptr) return platform_probe(name, attributes);
    size_t length = strlen(name);
    char* pattern = static_cast<char*>(malloc(2 * length + 1));
    if (pattern == nullptr) return DOS_FILE_NOT_FOUND;
    char* out = pattern;
    for (const char* p = name; *p != '\0'; p++) {
        if (*p == '[' || *p == '\\') *out++ = '\\';
        *out++ = *p;
    }
    *out = '\0';
    int result = platform_probe(pattern, attributes);
    free(pattern);
    bool wildcard = strpbrk(name, "*?") != nullptr;
    return !wildcard && result == DOS_NO_MORE_FILES ? DOS_FILE_NOT_FOUND : result;
}

unsigned char* copy_command_tail(unsigned char* buffer) {
    memset(buffer, 0, COMMAND_TAIL_SIZE);
    int count = 0;
    char** arguments = platform_arguments(&count);
    int length = 0;
    // Each word after the program name follows one blank; the system kept at
    // most 126 characters of them, then the CR.
    for (int i = 1; i < count && length < COMMAND_TAIL_TEXT_MAX; i++) {
        buffer[1 + length++] = ' ';
        for (const char* p = arguments[i]; *p != '\0' && length < COMMAND_TAIL_TEXT_MAX; p++)
            buffer[1 + length++] = static_cast<unsigned char>(*p);
    }
    buffer[0] = static_cast<unsigned char>(length);
    buffer[1 + length] = '\r';
    return buffer;
}
