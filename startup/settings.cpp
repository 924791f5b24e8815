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

// What a setter made of the rest of its value, once the first part of it
// was used: all of it, or some of it had no effect.
int used_all(bool all) { return all ? SETTING_APPLIED : SETTING_PARTLY; }

// "KC=": each of the two characters sets its colour when it is '0'-'7'.
int set_calendar_colours(const char* value) {
    if (value[0] == '\0') return SETTING_REFUSED;
    bool first = is_digit_up_to(value[0], '7');
    bool second = is_digit_up_to(value[1], '7');
    if (first) calendar_colour_1 = static_cast<int16_t>(30 + value[0] - '0');
    if (second) calendar_colour_2 = static_cast<int16_t>(30 + value[1] - '0');
    if (!first && !second) return SETTING_REFUSED;
    return used_all(first && (value[1] == '\0' || (second && value[2] == '\0')));
}

// "W=": digits '0'-'7' mark weekly days off up to the first other character.
// A 7 names no weekday.
int set_days_off(const char* value) {
    const char* p = value;
    bool weekdays = true;
    for (; is_digit_up_to(*p, '7'); ++p) {
        weekly_day_off[*p - '0'] = 1;
        weekdays = weekdays && *p != '7';
    }
    if (p == value) return SETTING_REFUSED;
    return used_all(weekdays && *p == '\0');
}

// "F=": only while the frame colour is still the default, so the first real change wins.
// Deliberate: the header is read before the command line, so a menu file's
// own colour stands against a /F= switch; F=4, the default, leaves it open.
int set_frame_colour(const char* value) {
    if (frame_colour != DEFAULT_FRAME_COLOUR) return SETTING_TAKEN;
    if (!is_digit_up_to(value[0], '6')) return SETTING_REFUSED;
    frame_colour = static_cast<int16_t>(30 + value[0] - '0');
    return used_all(value[1] == '\0');
}

// "B=xxyy": read as four characters without a digit check; a shorter value
// is rejected. Only while the base point is still (0, 0). The missing check is
// deliberate: each byte counts as its distance from '0', so existing menu
// files keep the offsets they always had, odd bytes included.
int set_base_point(const char* value) {
    if (base_column != 0 || base_row != 0) return SETTING_TAKEN;
    for (int i = 0; i < 4; ++i) {
        if (value[i] == '\0') return SETTING_REFUSED;
    }
    int x1 = byte_at(value, 0) - '0', x2 = byte_at(value, 1) - '0';
    int y1 = byte_at(value, 2) - '0', y2 = byte_at(value, 3) - '0';
    base_column = static_cast<int16_t>(x1 * 10 + x2);
    base_row = static_cast<int16_t>(y1 * 10 + y2);
    return used_all(value[4] == '\0');
}

// "TC=": two bytes above the blank become the clock character; an 'R' after
// them switches reverse mode on for good.
int set_clock_character(const char* value) {
    // The second byte is read only when the first one passed.
    if (byte_at(value, 0) <= 0x20 || byte_at(value, 1) <= 0x20) return SETTING_REFUSED;
    clock_character[0] = static_cast<unsigned char>(value[0]);
    clock_character[1] = static_cast<unsigned char>(value[1]);
    if (value[2] == 'R') clock_attribute_state = CLOCK_REVERSE;
    return used_all(value[2] == '\0' || (value[2] == 'R' && value[3] == '\0'));
}

// "DF=": the first one wins; without memory the name stays unset.
int set_schedule_file(const char* value) {
    if (schedule_file_name != nullptr) return SETTING_TAKEN;
    size_t length = strlen(value);
    char* copy = static_cast<char*>(malloc(length + 1));
    if (copy == nullptr) return SETTING_REFUSED;
    memcpy(copy, value, length + 1);
    schedule_file_name = copy;
    return SETTING_APPLIED;
}

// "G=": a directory prefix for the launch file; the first one wins.
int set_launch_directory(const char* value) {
    if (launch_file_path != nullptr) return SETTING_TAKEN;
    char* path = format_new_text("%s_t.bat", value);
    if (path == nullptr) return SETTING_REFUSED;
    launch_file_path = path;
    if (verbose_flag) put_str("DIR");
    return SETTING_APPLIED;
}

// "CH=": '0' switches the hourly chime off, '1' on again; the last one wins.
int set_chime(const char* value) {
    if (value[0] == '0') chime_enabled = false;
    else if (value[0] == '1') chime_enabled = true;
    else return SETTING_REFUSED;
    return used_all(value[1] == '\0');
}

// "MO=": '0' keeps the mouse off, '1' lets it on again; the last one wins.
int set_mouse(const char* value) {
    if (value[0] == '0') mouse_setting = false;
    else if (value[0] == '1') mouse_setting = true;
    else return SETTING_REFUSED;
    return used_all(value[1] == '\0');
}

// The setting keywords, in the order of SettingKeyword; none begins another.
const char* const KEYWORDS[KEYWORD_COUNT] = {"KC=", "W=", "F=", "B=", "TC=", "DF=", "G=", "CH=", "MO="};

}  // namespace

int setting_keyword(const char* text) {
    int k = 0;
    while (k < KEYWORD_COUNT && compare_text_n(text, KEYWORDS[k], static_cast<int>(strlen(KEYWORDS[k]))) != 0)
        ++k;
    return k;
}

const char* setting_keyword_name(int keyword) { return keyword >= 0 && keyword < KEYWORD_COUNT ? KEYWORDS[keyword] : ""; }

// CH= and MO= do not keep a command-line word from naming a menu file.
bool is_setting_keyword(const char* text) { return setting_keyword(text) < KEYWORD_CH; }

// Applies one KEY=value text (without '/' or "REM "); text that is no
// keyword, or a value that fails its test, changes nothing.
SettingOutcome apply_setting(const char* text) {
    int keyword = setting_keyword(text);
    if (keyword == KEYWORD_COUNT) return {keyword, SETTING_NONE};
    const char* value = text + strlen(KEYWORDS[keyword]);
    int result = SETTING_NONE;
    switch (keyword) {
    case KEYWORD_KC: result = set_calendar_colours(value); break;
    case KEYWORD_W: result = set_days_off(value); break;
    case KEYWORD_F: result = set_frame_colour(value); break;
    case KEYWORD_B: result = set_base_point(value); break;
    case KEYWORD_TC: result = set_clock_character(value); break;
    case KEYWORD_DF: result = set_schedule_file(value); break;
    case KEYWORD_G: result = set_launch_directory(value); break;
    case KEYWORD_CH: result = set_chime(value); break;
    case KEYWORD_MO: result = set_mouse(value); break;
    }
    return {keyword, result};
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
