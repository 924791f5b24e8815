// Keyboard: input bytes become keys. An escape sequence (CSI "ESC [ ... final",
// SS3 "ESC O x", the linux console's "ESC [ [ x") is read whole and becomes
// one code above 255, so its bytes never reach a screen as keys of their own.
#include "console/console.h"

namespace {

// A byte that follows ESC within this bound belongs to its sequence; a
// sequence whose next byte does not come within it is discarded.
constexpr int SEQUENCE_BOUND_MS = 100;
constexpr int PARAMETER_LIMIT = 4;
// The rest of a sequence that was cut off, arriving within this time, is
// read and dropped too: never the keys of its letters and digits.
constexpr int ORPHAN_BOUND_MS = 1000;

int held_byte = -1;     // a key that arrived while the main loop slept
int pushed_byte = -1;   // a byte that ended a broken sequence: a key of its own
bool change_seen = false;   // a resize or continue met inside a sequence
long long orphan_until = -1;   // the tail of a cut-off sequence is dropped until then

struct Sequence {
    int introducer;   // '[' CSI, 'O' SS3, 'L' the linux console's ESC [ [
    int final;
    int parameters[PARAMETER_LIMIT];
    int count;        // parameters seen
    bool marked;      // a private marker (< = > ?): a report, never a key
};

int next_byte(int timeout_ms) {
    if (pushed_byte >= 0) {
        int byte = pushed_byte;
        pushed_byte = -1;
        return byte;
    }
    return platform_read_byte(timeout_ms);
}

// Inside a sequence a resize is remembered, and the sequence read on.
int sequence_byte() {
    for (;;) {
        int b = next_byte(SEQUENCE_BOUND_MS);
        if (b != PLATFORM_SCREEN_CHANGED) return b;
        change_seen = true;
    }
}

int tilde_key(int number) {
    switch (number) {
        case 1: case 7: return KEY_HOME;    // 7 and 8: rxvt
        case 2: return KEY_INSERT;
        case 3: return KEY_DELETE;
        case 4: case 8: return KEY_END;
        case 5: return KEY_PAGE_UP;
        case 6: return KEY_PAGE_DOWN;
        case 11: case 12: case 13: case 14: case 15: return KEY_F1 + number - 11;
        case 17: case 18: case 19: case 20: case 21: return KEY_F6 + number - 17;
        case 23: return KEY_F11;
        case 24: return KEY_F12;
        default: return KEY_OTHER_SEQUENCE;
    }
}

// Letter finals; modifier parameters (ESC [ 1 ; 5 A) do not change the key.
int letter_key(int final) {
    switch (final) {
        case 'A': case 'a': return KEY_UP;       // lower case: rxvt with Shift or Ctrl
        case 'B': case 'b': return KEY_DOWN;
        case 'C': case 'c': return KEY_RIGHT;
        case 'D': case 'd': return KEY_LEFT;
        case 'H': return KEY_HOME;
        case 'F': return KEY_END;
        case 'P': case 'Q': case 'R': case 'S': return KEY_F1 + final - 'P';
        default: return KEY_OTHER_SEQUENCE;
    }
}

int sequence_key(const Sequence& s) {
    if (s.marked) return KEY_OTHER_SEQUENCE;
    if (s.introducer == 'L')   // linux console F1-F5: ESC [ [ A .. E
        return s.final >= 'A' && s.final <= 'E' ? KEY_F1 + s.final - 'A' : KEY_OTHER_SEQUENCE;
    // rxvt ends Shift, Ctrl and both with '$', '^' and '@' in place of '~'.
    if (s.introducer == '[' && (s.final == '~' || s.final == '$' || s.final == '^' ||
                                s.final == '@'))
        return s.count > 0 ? tilde_key(s.parameters[0]) : KEY_OTHER_SEQUENCE;
    if (s.introducer == '[' && s.final == 'R' && s.count == 2) {
        take_cursor_report(s.parameters[0], s.parameters[1]);
        return -1;   // an answer to the probe, not a key
    }
    return letter_key(s.final);
}

// Reads the rest of a sequence after ESC and its introducer. A byte that no
// sequence holds ends it unfinished: that byte is kept as a key of its own.
// The key, or -1 when the sequence was discarded or was no key.
int read_sequence(int introducer) {
    Sequence s{introducer, 0, {0, 0, 0, 0}, 0, false};
    bool in_number = false;
    for (int length = 0;; length++) {
        int b = sequence_byte();
        if (b < 0) {   // cut off: discarded whole, and its tail when it comes
            orphan_until = platform_milliseconds() + ORPHAN_BOUND_MS;
            return -1;
        }
        if (s.introducer == '[' && length == 0 && b == '[') {
            s.introducer = 'L';
            continue;
        }
        if (b >= '0' && b <= '9') {
            if (!in_number && s.count < PARAMETER_LIMIT) s.parameters[s.count++] = 0;
            in_number = true;
            int& p = s.parameters[s.count - 1];
            if (p < 10000) p = p * 10 + (b - '0');
            continue;
        }
        in_number = false;
        s.marked = s.marked || (b >= 0x3C && b <= 0x3F);
        if (b == ';' || (b >= 0x3C && b <= 0x3F) || (b >= 0x20 && b <= 0x2F && b != '$')) {
            if (b == ';' && s.count == 0) s.parameters[s.count++] = 0;   // an empty first one
            continue;
        }
        if ((b >= 0x40 && b <= 0x7E) || b == '$') {
            s.final = b;
            return sequence_key(s);
        }
        pushed_byte = b;   // ESC, a control byte or a high byte: not part of it
        return -1;
    }
}

// ESC and what follows it within the bound: a lone ESC stays ESC; ESC and a
// printable byte (Alt with a key) is a sequence too.
int after_escape() {
    int b = sequence_byte();
    if (b < 0) return 0x1B;
    if (b == '[' || b == 'O') return read_sequence(b);
    if (b >= 0x20 && b <= 0x7E) return KEY_OTHER_SEQUENCE;
    pushed_byte = b;   // ESC ESC, ESC CR: the ESC alone, then the byte
    return 0x1B;
}

// A parameter or final byte of a cut-off sequence's tail; the final byte
// ends the tail.
bool is_orphan_byte(int b) {
    if (orphan_until < 0) return false;
    if (b < 0x20 || b > 0x7E || platform_milliseconds() > orphan_until) {
        orphan_until = -1;
        return false;
    }
    if (b >= 0x40) orphan_until = -1;
    return true;
}

// The next key within timeout_ms (negative: no limit), or -1.
int next_key(int timeout_ms) {
    for (;;) {
        if (take_probe_redraw()) return KEY_REDRAW;
        int b = change_seen ? PLATFORM_SCREEN_CHANGED : next_byte(timeout_ms);
        change_seen = false;
        if (b == PLATFORM_SCREEN_CHANGED) {
            if (screen_changed()) return KEY_REDRAW;
            continue;   // too small: the notice shows; keys go on working
        }
        if (is_orphan_byte(b)) {
            if (timeout_ms > 0) timeout_ms = 0;   // the caller's wait starts again
            continue;
        }
        if (b != 0x1B) return b;
        int key = after_escape();
        if (key >= 0) return key;
        if (timeout_ms >= 0 && pushed_byte < 0) timeout_ms = 0;
    }
}

int take_held_key() {
    int key = held_byte;
    held_byte = -1;
    return key;
}

}  // namespace

int read_key() {
    if (held_byte >= 0) return take_held_key();
    flush_output();
    return next_key(-1);
}

int poll_key() {
    if (held_byte >= 0) return take_held_key();
    return next_key(0);
}

void wait_key_or_next_second() {
    if (held_byte >= 0) return;
    flush_output();
    // A read can bring no key (a typed character without a Shift-JIS form,
    // half of one, a sequence that is no key): the wait goes on for what is
    // left of the second, never for a whole new timeout, so no second is
    // slept through.
    for (int timeout = milliseconds_to_next_second(); timeout > 0 && held_byte < 0;
         timeout = milliseconds_to_next_second())
        held_byte = next_key(timeout);
}

void reset_keyboard() {
    held_byte = pushed_byte = -1;
    change_seen = false;
    orphan_until = -1;
}

void finish_probe() {
    // Ends at the first wait that brings nothing, whatever the clock says.
    int ms = probe_wait_ms();
    while (ms > 0 && next_key(ms) != -1) ms = probe_wait_ms();
}
