// File probing and the command-tail area built from the argument vector.
#include <cstring>

#include "console/console.h"

int find_file(const char* name, int attributes) { return platform_probe(name, attributes); }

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
