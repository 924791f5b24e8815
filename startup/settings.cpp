// The setting keywords shared by the command line and the menu file header.
#include <cstdlib>
#include <cstring>

#include "calendar/calendar.h"
#include "clock/clock.h"
#include "console/console.h"
#include "menu/menu.h"
#include "screen/screen.h"
#include "startup/startup.h"

namespace {

bool is_digit_up_to(char c, char highest) { return c >= '0' && c <= highest; }

int byte_at(const char* text, int i) { return static_cast<unsigned char>(text[i]); }

// "KC=": each of the two characters sets its colour when it is '0'-'7'.
void set_calendar_colours(const char* value) {
    if (value[0] == '\0') return;
    if (is_digit_up_to(value[0], '7')) calendar_colour_1 = static_cast<int16_t>(30 + value[0] - '0');
    if (is_digit_up_to(value[1], '7')) calendar_colour_2 = static_cast<int16_t>(30 + value[1] - '0');
}

// "W=": digits '0'-'7' mark weekly days off up to the first other character.
void set_days_off(const char* value) {
    for (const char* p = value; is_digit_up_to(*p, '7'); ++p) weekly_day_off[*p - '0'] = 1;
}

// "F=": only while the frame colour is still the default, so the first real change wins.
// Deliberate: the header is read before the command line, so a menu file's
// own colour stands against a /F= switch; F=4, the default, leaves it open.
void set_frame_colour(const char* value) {
    if (frame_colour != DEFAULT_FRAME_COLOUR) return;
    if (is_digit_up_to(value[0], '6')) frame_colour = static_cast<int16_t>(30 + value[0] - '0');
}

// "B=xxyy": read as four characters without a digit check; a shorter value
// is rejected. Only while the base point is still (0, 0). The missing check is
// deliberate: each byte counts as its distance from '0', so existing menu
// files keep the offsets they always had, odd bytes included.
void set_base_point(const char* value) {
    if (base_column != 0 || base_row != 0) return;
    for (int i = 0; i < 4; ++i) {
        if (value[i] == '\0') return;
    }
    int x1 = byte_at(value, 0) - '0', x2 = byte_at(value, 1) - '0';
    int y1 = byte_at(value, 2) - '0', y2 = byte_at(value, 3) - '0';
    base_column = static_cast<int16_t>(x1 * 10 + x2);
    base_row = static_cast<int16_t>(y1 * 10 + y2);
}

// "TC=": two bytes above the blank become the clock character; an 'R' after
// them switches reverse mode on for good.
void set_clock_character(const char* value) {
    // The second byte is read only when the first one passed.
    if (byte_at(value, 0) <= 0x20 || byte_at(value, 1) <= 0x20) return;
    clock_character[0] = static_cast<unsigned char>(value[0]);
    clock_character[1] = static_cast<unsigned char>(value[1]);
    if (value[2] == 'R') clock_attribute_state = CLOCK_REVERSE;
}

// "DF=": the first one wins; without memory the name stays unset.
void set_schedule_file(const char* value) {
    if (schedule_file_name != nullptr) return;
    size_t length = strlen(value);
    char* copy = static_cast<char*>(malloc(length + 1));
    if (copy == nullptr) return;
    memcpy(copy, value, length + 1);
    schedule_file_name = copy;
}

// "G=": a directory prefix for the launch file; the first one wins.
void set_launch_directory(const char* value) {
    if (launch_file_path != nullptr) return;
    char* path = format_new_text("%s_t.bat", value);
    if (path == nullptr) return;
    launch_file_path = path;
    if (verbose_flag) put_str("DIR");
}

// "CH=": '0' switches the hourly chime off, '1' on again; the last one wins.
void set_chime(const char* value) {
    if (value[0] == '0') chime_enabled = false;
    else if (value[0] == '1') chime_enabled = true;
}

// "MO=": '0' keeps the mouse off, '1' lets it on again; the last one wins.
void set_mouse(const char* value) {
    if (value[0] == '0') mouse_setting = false;
    else if (value[0] == '1') mouse_setting = true;
}

// The setting keywords; none begins another. CH= and MO= do not keep a
// command-line word from naming a menu file (is_setting_keyword).
enum Keyword { KEY_KC, KEY_W, KEY_F, KEY_B, KEY_TC, KEY_DF, KEY_G, KEY_CH, KEY_MO, KEYWORD_COUNT };
const char* const KEYWORDS[KEYWORD_COUNT] = {"KC=", "W=", "F=", "B=", "TC=", "DF=", "G=", "CH=", "MO="};

// The keyword text begins with, or KEYWORD_COUNT.
int keyword_of(const char* text) {
    int k = 0;
    while (k < KEYWORD_COUNT && compare_text_n(text, KEYWORDS[k], static_cast<int>(strlen(KEYWORDS[k]))) != 0)
        ++k;
    return k;
}

}  // namespace

bool is_setting_keyword(const char* text) { return keyword_of(text) < KEY_CH; }

// Applies one KEY=value text (without '/' or "REM "); text that is no
// keyword, or a value that fails its test, changes nothing.
void apply_setting(const char* text) {
    int keyword = keyword_of(text);
    if (keyword == KEYWORD_COUNT) return;
    const char* value = text + strlen(KEYWORDS[keyword]);
    switch (keyword) {
    case KEY_KC: set_calendar_colours(value); break;
    case KEY_W: set_days_off(value); break;
    case KEY_F: set_frame_colour(value); break;
    case KEY_B: set_base_point(value); break;
    case KEY_TC: set_clock_character(value); break;
    case KEY_DF: set_schedule_file(value); break;
    case KEY_G: set_launch_directory(value); break;
    case KEY_CH: set_chime(value); break;
    case KEY_MO: set_mouse(value); break;
    }
}

namespace {

int read_menu(const char* name, bool header_only) {
    MenuReader reader;
    if (open_menu_reader(&reader, name, header_only) != 0) return -1;
    while (const char* setting = next_menu_setting(&reader)) apply_setting(setting);
    return 0;
}

}  // namespace

int read_menu_file(const char* name) { return read_menu(name, false); }

int read_menu_header(const char* name) { return read_menu(name, true); }
