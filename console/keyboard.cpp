// Keyboard: the platform's bytes through the key parser, with the waits
// between them measured as its idle time.
#include "console/console.h"

namespace {

int held_byte = -1;     // a key that arrived while the main loop slept
bool change_seen = false;   // a resize or continue met inside a sequence
KeyParser parser;
bool mouse_wanted = false;   // mouse reports reach the caller; otherwise dropped
bool unformed_wanted = false;   // KEY_NO_FORM reaches the caller; otherwise nothing came
long long last_input_ms = 0;   // when the parser last heard from the platform

// The time since the latest answer of the platform, byte or none, is idle
// time to the parser: a wait that brings nothing only adds to it. A wait
// that ran out counts whole, even on a clock that stands still (a test's).
void note_idle_time(int waited_ms) {
    long long now = platform_milliseconds();
    long long idle = now - last_input_ms;
    key_parser_idle(&parser, idle > waited_ms ? idle : waited_ms);
    last_input_ms = now;
}

// The next key handed out, cursor reports taken on the way and mouse
// reports dropped where no screen asked for them; -1: none yet.
int parsed_key() {
    for (;;) {
        int key = key_parser_take(&parser);
        if (key == KEY_MOUSE && mouse_wanted) {
            last_mouse = MouseReport{parser.mouse_button, parser.mouse_column, parser.mouse_row,
                                     parser.mouse_pressed};
            return key;
        }
        if (key != KEY_CURSOR_REPORT && key != KEY_MOUSE) return key;
        if (key == KEY_CURSOR_REPORT) take_cursor_report(parser.report_row, parser.report_column);
    }
}

// The next key within timeout_ms (negative: no limit), or -1 when a wait
// brought none. An ESC or a sequence begun is waited for to its own bound,
// whatever the caller's; after a byte that was no key (a report, a dropped
// tail) only what is there already is read, and the caller's wait starts again.
int next_key(int timeout_ms) {
    for (;;) {
        if (take_probe_redraw()) return KEY_REDRAW;
        int key = parsed_key();
        if (key >= 0) return key;
        int wait = key_parser_wait_ms(&parser);
        if (wait < 0 && change_seen) {
            change_seen = false;
            if (screen_changed()) return KEY_REDRAW;
            continue;   // too small: the notice shows; keys go on working
        }
        if (wait < 0) wait = timeout_ms;
        int b = platform_read_byte(wait);
        if (b == PLATFORM_NO_FORM && !unformed_wanted) b = -1;   // a read that brought no key
        note_idle_time(b == -1 && wait > 0 ? wait : 0);
        if (b == PLATFORM_SCREEN_CHANGED) {
            change_seen = true;   // inside a sequence: read on
        } else if (b >= 0 || b == PLATFORM_NO_FORM) {
            key_parser_byte(&parser, b >= 0 ? b : KEY_NO_FORM);
            if (timeout_ms > 0) timeout_ms = 0;
        } else if (timeout_ms >= 0 && key_parser_wait_ms(&parser) < 0 && parser.key_count == 0) {
            return -1;
        }
    }
}

int take_held_key() {
    int key = held_byte;
    held_byte = -1;
    return key;
}

}  // namespace

MouseReport last_mouse{};

bool take_mouse_reports(bool wanted) {
    bool was = mouse_wanted;
    mouse_wanted = wanted;
    return was;
}

bool take_unformed_characters(bool wanted) {
    bool was = unformed_wanted;
    unformed_wanted = wanted;
    return was;
}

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
    held_byte = -1;
    mouse_wanted = false;
    unformed_wanted = false;
    change_seen = false;
    key_parser_reset(&parser);
}

bool stop_key_works() { return platform_can_stop(); }

void finish_probe() {
    // Ends at the first wait that brings nothing, whatever the clock says.
    int ms = probe_wait_ms();
    while (ms > 0 && next_key(ms) != -1) ms = probe_wait_ms();
}
