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
    // A read can bring no key (a typed character without a Shift-JIS form,
    // half of one, EAGAIN): the wait goes on for what is left of the second,
    // never for a whole new timeout, so no second is slept through.
    for (int timeout = milliseconds_to_next_second(); timeout > 0 && held_byte < 0;
         timeout = milliseconds_to_next_second())
        held_byte = platform_read_byte(timeout);
}
