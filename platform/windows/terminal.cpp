// The console as the terminal layer sees it: its window's size, the output
// form (always the console's own Shift-JIS), the bytes the break key leaves.
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "platform/windows/windows_console.h"

namespace {

char exit_bytes[2][64];
volatile LONG exit_bytes_ready = -1;   // index of the whole one, -1: none

}  // namespace

// A console's input is key events: it answers no cursor reports, and the
// probe is not made.
bool platform_is_terminal() { return false; }

bool platform_can_stop() { return false; }   // a console has no job control

bool platform_terminal_size(int* columns, int* rows) { return console_window_size(columns, rows); }

int platform_output_form() { return OUTPUT_SJIS; }

void platform_set_output_form(int) {}   // the console shows CP932 itself

void platform_write_raw(const char* bytes, size_t count) { platform_write(bytes, count); }

void platform_set_exit_bytes(const char* bytes) {
    LONG next = exit_bytes_ready == 0 ? 1 : 0;
    size_t length = strlen(bytes);
    if (length >= sizeof exit_bytes[next]) length = sizeof exit_bytes[next] - 1;
    memcpy(exit_bytes[next], bytes, length);
    exit_bytes[next][length] = '\0';
    InterlockedExchange(&exit_bytes_ready, next);
}

// Only a console gets them; a file or pipe keeps the program's own bytes.
void write_exit_bytes() {
    LONG ready = exit_bytes_ready;
    int columns = 0, rows = 0;
    if (ready >= 0 && console_window_size(&columns, &rows))
        write_apart(exit_bytes[ready], strlen(exit_bytes[ready]));
}

long long platform_milliseconds() { return static_cast<long long>(GetTickCount64() & 0x3FFFFFFFFFFFFFFFULL); }

const char* platform_environment(const char* name) { return getenv(name); }
