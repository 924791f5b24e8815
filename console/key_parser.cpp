// Input bytes become keys: a state machine fed with bytes and with the idle
// time between them, and nothing else. An escape sequence (CSI "ESC [ ...
// final", SS3 "ESC O x", the linux console's "ESC [ [ x") is read whole and
// becomes one code above 255, so its bytes never reach a screen as keys of
// their own; so does an old-style mouse report, "ESC [ M" and three bytes.
#include "console/console.h"

namespace {

// MOUSE: the three bytes after ESC [ M (button, column, row, each + 32);
// MOUSE_TAIL: those of a report cut off, dropped.
enum State { GROUND, ESCAPE, SEQUENCE, TAIL, MOUSE, MOUSE_TAIL };
constexpr int MOUSE_PAYLOAD = 3;
constexpr int X10_OFFSET = 32;     // added to each byte of an old-style report
constexpr int X10_RELEASE = 3;     // its button bits for a release of any button
constexpr int X10_WHEEL = 64;
enum Step { STEP_MORE, STEP_FINAL, STEP_FOREIGN };

void hand_out(KeyParser* p, int key) {
    if (p->key_count < KEY_PARSER_QUEUE) p->keys[p->key_count++] = key;
}

void start_sequence(KeyParser* p, int introducer) {
    p->state = SEQUENCE;
    p->introducer = introducer;
    p->count = 0;
    p->length = 0;
    p->marked = false;
    p->mouse_marker = false;
    p->in_number = false;
    p->quiet_ms = 0;
}

void ground_byte(KeyParser* p, int b) {
    if (b != 0x1B) {
        hand_out(p, b);
        return;
    }
    p->state = ESCAPE;
    p->quiet_ms = 0;
}

// One byte after ESC and the introducer: part of the sequence, its final
// byte, or a byte no sequence holds.
Step step_sequence(KeyParser* p, int b) {
    bool first = p->length++ == 0;
    if (p->introducer == '[' && first && b == '[') {
        p->introducer = 'L';
        return STEP_MORE;
    }
    if (b >= '0' && b <= '9') {
        if (!p->in_number && p->count < KEY_PARSER_PARAMETERS) p->parameters[p->count++] = 0;
        p->in_number = true;
        int& parameter = p->parameters[p->count - 1];
        if (parameter < 10000) parameter = parameter * 10 + (b - '0');
        return STEP_MORE;
    }
    p->in_number = false;
    if (first && b == '<') p->mouse_marker = true;
    p->marked = p->marked || (b >= 0x3C && b <= 0x3F);
    if (b == ';' || (b >= 0x3C && b <= 0x3F) || (b >= 0x20 && b <= 0x2F && b != '$')) {
        if (b == ';' && p->count == 0) p->parameters[p->count++] = 0;   // an empty first one
        return STEP_MORE;
    }
    if ((b >= 0x40 && b <= 0x7E) || b == '$') {
        p->final = b;
        return STEP_FINAL;
    }
    return STEP_FOREIGN;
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

// PgUp and PgDn with Shift or Ctrl (or both): xterm's ESC [ 5 ; m ~ with
// the modifier m - 1 holding bit 1 (Shift) or 4 (Ctrl), rxvt's ESC [ 5 $,
// ESC [ 5 ^ and ESC [ 5 @. The key itself, or 0 when it is none of these.
int modified_page_key(const KeyParser* p) {
    if (p->introducer != '[' || p->count == 0) return 0;
    int number = p->parameters[0];
    if (number != 5 && number != 6) return 0;
    bool modified = p->final != '~';
    if (p->final == '~' && p->count >= 2) modified = ((p->parameters[1] - 1) & (1 | 4)) != 0;
    if (!modified) return 0;
    return number == 5 ? KEY_CTRL_PAGE_UP : KEY_CTRL_PAGE_DOWN;
}

// An SGR mouse report, ESC [ < button ; column ; row M (press) or m (release).
bool is_mouse_report(const KeyParser* p) {
    return p->introducer == '[' && p->mouse_marker && p->count == 3 &&
           (p->final == 'M' || p->final == 'm');
}

int sequence_key(KeyParser* p) {
    if (is_mouse_report(p)) {
        p->mouse_button = p->parameters[0];
        p->mouse_column = p->parameters[1];
        p->mouse_row = p->parameters[2];
        p->mouse_pressed = p->final == 'M';
        return KEY_MOUSE;
    }
    if (p->marked) return KEY_OTHER_SEQUENCE;
    if (int page = modified_page_key(p)) return page;
    if (p->introducer == 'L')   // linux console F1-F5: ESC [ [ A .. E
        return p->final >= 'A' && p->final <= 'E' ? KEY_F1 + p->final - 'A' : KEY_OTHER_SEQUENCE;
    // rxvt ends Shift, Ctrl and both with '$', '^' and '@' in place of '~'.
    if (p->introducer == '[' && (p->final == '~' || p->final == '$' || p->final == '^' ||
                                 p->final == '@'))
        return p->count > 0 ? tilde_key(p->parameters[0]) : KEY_OTHER_SEQUENCE;
    if (p->introducer == '[' && p->final == 'R' && p->count == 2) {
        p->report_row = p->parameters[0];
        p->report_column = p->parameters[1];
        return KEY_CURSOR_REPORT;
    }
    return letter_key(p->final);
}

// ESC [ M with nothing between: three bytes of an old-style (X10) report
// follow, any bytes at all, so they are counted rather than parsed.
bool starts_old_mouse_report(const KeyParser* p) {
    return p->introducer == '[' && p->final == 'M' && p->length == 1;
}

// An old-style report as an SGR one: its release names no button, so it
// takes the button of the latest press.
void take_old_mouse_report(KeyParser* p) {
    int button = p->payload[0] - X10_OFFSET;
    bool wheel = (button & X10_WHEEL) != 0;
    p->mouse_pressed = (button & X10_RELEASE) != X10_RELEASE || wheel;
    if (p->mouse_pressed && !wheel) p->pressed_button = button & X10_RELEASE;
    if (!p->mouse_pressed) button = (button & ~X10_RELEASE) | p->pressed_button;
    p->mouse_button = button;
    p->mouse_column = p->payload[1] - X10_OFFSET;
    p->mouse_row = p->payload[2] - X10_OFFSET;
    hand_out(p, KEY_MOUSE);
}

// One byte of an old-style report's payload. A control byte is none (the
// report was broken off): it ends the report and is a key of its own.
void payload_byte(KeyParser* p, int b) {
    bool tail = p->state == MOUSE_TAIL;
    if (b < 0x20 || b > 0xFF) {
        p->state = GROUND;
        ground_byte(p, b);
        return;
    }
    p->payload[p->payload_count++] = b;
    p->quiet_ms = 0;
    if (p->payload_count < MOUSE_PAYLOAD) return;
    p->state = GROUND;
    if (!tail) take_old_mouse_report(p);
}

}  // namespace

void key_parser_reset(KeyParser* p) { *p = KeyParser{}; }

void key_parser_byte(KeyParser* p, int b) {
    switch (p->state) {
        case GROUND:
            ground_byte(p, b);
            return;
        case ESCAPE:
            p->state = GROUND;
            if (b == '[' || b == 'O') start_sequence(p, b);
            else if (b >= 0x20 && b <= 0x7E) hand_out(p, KEY_OTHER_SEQUENCE);   // Alt with a key
            else {
                hand_out(p, 0x1B);   // ESC ESC, ESC CR: the ESC alone, then the byte
                ground_byte(p, b);
            }
            return;
        case MOUSE:
        case MOUSE_TAIL:
            payload_byte(p, b);
            return;
        default: {
            // A cut-off sequence's tail is read by the same rules and dropped.
            bool tail = p->state == TAIL;
            Step step = step_sequence(p, b);
            if (step == STEP_MORE) {
                p->quiet_ms = 0;
                return;
            }
            p->state = GROUND;
            if (step == STEP_FINAL && starts_old_mouse_report(p)) {
                p->state = tail ? MOUSE_TAIL : MOUSE;
                p->payload_count = 0;
                p->quiet_ms = 0;
                return;
            }
            if (step == STEP_FINAL && !tail) hand_out(p, sequence_key(p));
            if (step == STEP_FOREIGN) ground_byte(p, b);   // not part of it: a key of its own
            return;
        }
    }
}

void key_parser_idle(KeyParser* p, long long milliseconds) {
    if (milliseconds <= 0 || p->state == GROUND) return;
    if (milliseconds > KEY_ORPHAN_BOUND_MS * 4LL) milliseconds = KEY_ORPHAN_BOUND_MS * 4LL;
    if (p->state == TAIL || p->state == MOUSE_TAIL) {
        p->tail_ms += static_cast<int>(milliseconds);
        if (p->tail_ms > KEY_ORPHAN_BOUND_MS) p->state = GROUND;
        return;
    }
    p->quiet_ms += static_cast<int>(milliseconds);
    if (p->quiet_ms <= KEY_SEQUENCE_BOUND_MS) return;
    if (p->state == ESCAPE) {   // nothing followed: a lone ESC
        p->state = GROUND;
        hand_out(p, 0x1B);
        return;
    }
    // Cut off: discarded whole, and its tail too when it comes soon.
    p->state = p->state == MOUSE ? MOUSE_TAIL : TAIL;
    p->tail_ms = p->quiet_ms - KEY_SEQUENCE_BOUND_MS;
    if (p->tail_ms > KEY_ORPHAN_BOUND_MS) p->state = GROUND;
}

int key_parser_take(KeyParser* p) {
    if (p->key_count == 0) return -1;
    int key = p->keys[0];
    for (int i = 1; i < p->key_count; i++) p->keys[i - 1] = p->keys[i];
    p->key_count--;
    return key;
}

int key_parser_wait_ms(const KeyParser* p) {
    if (p->state != ESCAPE && p->state != SEQUENCE && p->state != MOUSE) return -1;
    return KEY_SEQUENCE_BOUND_MS + 1 - p->quiet_ms;
}
