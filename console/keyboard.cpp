// Keyboard: bytes exactly as standard input delivers them, one key per byte.
#include "console/console.h"

namespace {
int held_byte = -1;   // a byte that arrived while the main loop slept
}

int read_key() {
    if (held_byte >= 0) {
        int byte = held_byte;
        held_byte = -1;
        return byte;
    }
    flush_output();
    return platform_read_byte(-1);
}

int poll_key() {
    if (held_byte >= 0) {
        int byte = held_byte;
        held_byte = -1;
        return byte;
    }
    return platform_read_byte(0);
}

void wait_key_or_next_second() {
    if (held_byte >= 0) return;
    flush_output();
    int timeout = milliseconds_to_next_second();
    if (timeout > 0) held_byte = platform_read_byte(timeout);
}
