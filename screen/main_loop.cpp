// The main loop: the live clock, the hourly chime, the idle countdown and the
// keys of the main screen.
#include <cstring>

#include "calendar/calendar.h"
#include "clock/clock.h"
#include "console/console.h"
#include "menu/menu.h"
#include "screen/screen.h"

// Neither initial text is ever a time, so the first tick always differs.
char previous_time[12] = "oo:oo:oo.oo";
char current_time[12] = "xx.xx.xx.xx";

// Makes the next tick redraw the large clock and the seconds: no time string
// holds the byte 0x03.
void force_clock_redraw() {
    previous_time[3] = 0x03;
}

static int32_t countdown = -1;      // shown seconds left; negative: off
static int32_t idle_left = -1;      // seconds to the idle logout; negative: off
int16_t idle_logout_minutes = 0;
static int16_t pending_bells = 0;
constexpr int32_t COUNTDOWN_BAR_MAX = 32767;
static int32_t bar_shown = -1;      // the countdown value the bar shows; -1: none
bool chime_enabled = true;

// A new second is shown: countdown, clock at a new minute, chime, seconds.
static void show_new_second() {
    if (countdown > 0) --countdown;
    if (idle_left > 0) --idle_left;
    int minute = decimal_value(current_time + 3);
    int second = decimal_value(current_time + 6);
    if (compare_text_n(current_time, previous_time, 5) != 0) {
        draw_large_clock(current_time, CLOCK_COLUMN, CLOCK_ROW);
        show_new_day();
    }
    // Set, not added: a held-up loop makes up no missed bell.
    if (!chime_enabled)
        pending_bells = 0;
    else if (minute == 59 && second >= 57)
        pending_bells = 1;
    else if (minute == 0 && second == 0)
        pending_bells = 3;
    put_str(color_seq(ATTR_NORMAL));
    put_str(locate_seq(SECONDS_COLUMN, SECONDS_ROW));
    put_char(current_time[6]);
    put_char(current_time[7]);
    // The bar has room for 15 binary digits: a longer wait shows them all set.
    if (countdown > 0) {
        bar_shown = countdown < COUNTDOWN_BAR_MAX ? countdown : COUNTDOWN_BAR_MAX;
        draw_countdown_bar(bar_shown);
    }
    memcpy(previous_time, current_time, sizeof previous_time);
}

static void tick() {
    time_string(current_time);
    current_time[8] = '\0';
    if (compare_text(current_time, previous_time) != 0) show_new_second();
    // One bell per pass, so the hour's three bells ring one after the other.
    if (pending_bells > 0) {
        put_char(0x07);
        --pending_bells;
    }
}

static void redraw_main_screen() {
    draw_main_screen();
    force_clock_redraw();
    bar_shown = -1;
}

// The main screen again after the terminal was cleared, as it stood: the page
// shown, the clock, the seconds and the countdown bar, nothing counted down.
void restore_main_screen() {
    uint16_t page = current_page;
    int16_t highlight = highlighted_slot;
    draw_main_screen();
    if (current_page != page) draw_menu_panel(PANEL_FLIP, PANEL_TOP_ROW);
    if (highlight != NO_HIGHLIGHT) show_highlight(highlight);
    if (bar_shown > 0) draw_countdown_bar(bar_shown);
    if (previous_time[3] == 0x03) return;   // the next tick draws clock and seconds
    draw_large_clock(previous_time, CLOCK_COLUMN, CLOCK_ROW);
    put_str(color_seq(ATTR_NORMAL));
    put_str(locate_seq(SECONDS_COLUMN, SECONDS_ROW));
    put_char(previous_time[6]);
    put_char(previous_time[7]);
}

static void restart_after_key(bool keep_type_ahead) {
    // 32 bits: every sleep line up to 32767 minutes (22 days) counts whole.
    if (sleep_minutes != 0) countdown = static_cast<int32_t>(sleep_minutes) * 60 + 1;
    // The screen saver comes first: the wrapper counts the rest from its start.
    if (idle_logout_minutes > 0 && sleep_minutes == 0) idle_left = static_cast<int32_t>(idle_logout_minutes) * 60 + 1;
    if (keep_type_ahead) return;
    // Type-ahead goes; a screen that needs drawing again does not.
    bool redraw = false;
    for (int key; (key = poll_key()) >= 0;) redraw = redraw || key == KEY_REDRAW;
    if (redraw) restore_main_screen();
}

// The "?" screens: the listing, a key, the calendar help, a key. A resize
// meanwhile shows them again as they stood, over the main screen.
static void show_listing_screens() {
    for (int shown = 1; shown <= 2;) {
        if (read_key() != KEY_REDRAW) {
            if (shown == 1) calendar_help();
            shown++;
            continue;
        }
        restore_main_screen();
        put_str(locate_seq(KEY_CELL_COLUMN, KEY_CELL_ROW));   // where the listing began
        show_diagnostic_listing();
        if (shown == 2) calendar_help();
    }
}

static void show_calendar_screen() {
    while (calendar_screen() == CALENDAR_REDRAW) {
        int16_t year = cursor_year, month = cursor_month, day = cursor_day;
        restore_main_screen();
        cursor_year = year;
        cursor_month = month;
        cursor_day = day;
    }
}

// Moving the highlight or turning the page chooses nothing, so the keys
// typed behind it (Down Down Enter in one burst) still count.
static bool is_browsing_key(int key) {
    return is_navigation_key(key) || key == KEY_PAGE_UP || key == KEY_PAGE_DOWN;
}

static bool is_entry_key(int key) {
    return (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z') ||
           (key >= 'a' && key <= 'z');
}

// Enter chooses the lit entry as its key would.
static int chosen_key(int key) {
    if ((key == '\r' || key == '\n') && highlighted_slot != NO_HIGHLIGHT)
        return index_to_key(highlighted_slot);
    return key;
}

// Acts on one key: 0 to go on, LAUNCH_KEY_DONE once a launch file has been
// written, MAIN_LOOP_BACK for Esc in a submenu.
constexpr int LAUNCH_KEY_DONE = 2;
static int dispatch_key(int key) {
    key = chosen_key(key);
    // Screens it opens take no mouse report as a key; the calendar asks again.
    take_mouse_reports(false);
    put_str(locate_seq(KEY_CELL_COLUMN, KEY_CELL_ROW));
    if (is_entry_key(key)) {
        int result = write_launch_file(upper_byte(key));
        if (result == LAUNCH_WRITTEN) return LAUNCH_KEY_DONE;
        // A cancelled option input leaves its box behind: draw afresh.
        if (result != LAUNCH_NO_ENTRY) redraw_main_screen();
    } else if (key == '@') {
        redraw_main_screen();
    } else if (key == '?') {
        show_diagnostic_listing();
        show_listing_screens();
        clear_screen();   // the listing scrolled beyond the frame on a larger screen
        redraw_main_screen();
    } else if (key == KEY_F1) {
        show_main_screen_help();
        redraw_main_screen();
    } else if (key == '\t' || key == KEY_PAGE_UP || key == KEY_PAGE_DOWN) {
        draw_menu_panel(PANEL_FLIP, PANEL_TOP_ROW);
    } else if (key == '*') {
        take_mouse_reports(true);
        show_calendar_screen();
        redraw_main_screen();
    } else if (is_navigation_key(key)) {
        move_highlight(key);
    } else if (key == 0x1B && submenu_mode) {
        return MAIN_LOOP_BACK;
    }
    return 0;
}

// Runs the main screen until a launch file is written; returns 0 then,
// MAIN_LOOP_BACK for Esc in a submenu, or MAIN_LOOP_IDLE when the idle
// logout's minutes passed without a key. Between seconds it sleeps in the
// console until a key or the next second comes.
int main_loop() {
    countdown = -1;
    idle_left = -1;
    pending_bells = 0;
    bar_shown = -1;
    force_clock_redraw();
    bool keep_type_ahead = false;
    for (;;) {
        restart_after_key(keep_type_ahead);
        take_mouse_reports(true);
        int key = -1;
        while (key < 0) {
            tick();
            if (countdown == 0) {
                write_launch_file(SLEEP_REQUEST);
                return 0;
            }
            if (idle_left == 0) return MAIN_LOOP_IDLE;
            key = poll_key();
            if (key == KEY_REDRAW) {   // not a key: the countdown runs on
                restore_main_screen();
                key = -1;
            }
            // A report is no key until it makes a click: type-ahead stays.
            if (key == KEY_MOUSE) key = main_screen_mouse_key();
            // A pending bell rings on the very next pass.
            if (key < 0 && pending_bells == 0) wait_key_or_next_second();
        }
        keep_type_ahead = is_browsing_key(key);
        int done = dispatch_key(key);
        if (done == LAUNCH_KEY_DONE) return 0;
        if (done == MAIN_LOOP_BACK) return MAIN_LOOP_BACK;
    }
}
