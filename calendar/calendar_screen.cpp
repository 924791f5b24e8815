// The calendar screen, its day listing, today's small grid and the calendar help.
#include <cstring>

#include "calendar/calendar.h"

int16_t cursor_year = 0;
int16_t cursor_month = 0;
int16_t cursor_day = 0;

namespace {

constexpr int BOX_SIDE = 2;   // reverse-video columns on each side

void draw_calendar_box() {
    put_str(color_seq(7));   // reverse video frame
    put_str(locate_seq(CALENDAR_BOX_COLUMN, CALENDAR_TITLE_ROW));
    put_repeat(3, ' ');
    // "Calender" is the screen's own spelling, kept on purpose: users' habits
    // and the tests that find the screen by its title depend on it.
    put_str("Calender system");
    put_repeat(CALENDAR_BOX_WIDTH - 3 - 15, ' ');
    for (int row = CALENDAR_TITLE_ROW + 1; row < CALENDAR_BOTTOM_ROW; ++row) {
        put_str(locate_seq(CALENDAR_BOX_COLUMN, row));
        put_repeat(BOX_SIDE, ' ');
        put_str(color_seq(0));
        put_repeat(CALENDAR_BOX_WIDTH - 2 * BOX_SIDE, ' ');
        put_str(color_seq(7));
        put_repeat(BOX_SIDE, ' ');
    }
    put_str(locate_seq(CALENDAR_BOX_COLUMN, CALENDAR_BOTTOM_ROW));
    put_repeat(CALENDAR_BOX_WIDTH, ' ');
    put_str(color_seq(0));
}

// Applies a movement key to the cursor; false for any other key. The arrows,
// PgUp and PgDn move as the digits do; with Shift or Ctrl, PgUp and PgDn move
// a year, keeping the day as a month step does; Home goes back to today.
bool move_cursor(int key) {
    switch (key) {
        case KEY_UP: return move_cursor('8');
        case KEY_DOWN: return move_cursor('2');
        case KEY_LEFT: return move_cursor('4');
        case KEY_RIGHT: return move_cursor('6');
        case KEY_PAGE_UP: return move_cursor('-');
        case KEY_PAGE_DOWN: return move_cursor('+');
        case KEY_CTRL_PAGE_UP: cursor_year -= 1; return true;
        case KEY_CTRL_PAGE_DOWN: cursor_year += 1; return true;
        case KEY_HOME: {
            DateRecord today;   // the screen may have opened before midnight
            read_date(&today);
            cursor_year = static_cast<int16_t>(today.year);
            cursor_month = static_cast<int16_t>(today.month);
            cursor_day = static_cast<int16_t>(today.day);
            return true;
        }
        case '8': cursor_day -= 7; return true;
        case '2': cursor_day += 7; return true;
        case '4': cursor_day -= 1; return true;
        case '6': cursor_day += 1; return true;
        case '-': cursor_month -= 1; return true;
        case '+': cursor_month += 1; return true;
        case KEY_MOUSE: return true;   // a day clicked: the cursor is on it
        default: return false;
    }
}

bool cursor_is_valid() {
    return cursor_month >= 1 && cursor_month <= 12 && cursor_day >= 1 &&
           cursor_day <= days_in_month(cursor_year, cursor_month);
}

// Carries days over month ends and months over year ends. A day beyond the end
// of a shorter month runs on into the next one on purpose (31 January then '+'
// shows 3 March): a month step keeps the day number, as it always has.
void normalise_cursor() {
    while (!cursor_is_valid()) {
        if (cursor_day < 1) {
            cursor_month -= 1;
            cursor_day += days_in_month(cursor_year, cursor_month);
        }
        int length = days_in_month(cursor_year, cursor_month);
        if (cursor_day > length) {
            cursor_day -= length;
            cursor_month += 1;
        }
        if (cursor_month < 1) {
            cursor_month += 12;
            cursor_year -= 1;
        }
        if (cursor_month > 12) {
            cursor_month -= 12;
            cursor_year += 1;
        }
    }
}

// The entry text of an accepted schedule line; a line of 11 bytes has none, and
// the stale bytes behind its NUL are not text.
const char* schedule_text() {
    return strlen(line_buffer) >= 12 ? line_buffer + 12 : "";
}

void list_schedule_text(int row, const char* text) {
    put_str(locate_seq(LIST_COLUMN, row));
    print_text("*%-45.45s", text);
}

// The lines down to the screen's last row; when more are left than that row
// holds, it says how many instead.
int list_schedule_lines(int month, int day, int row) {
    if (schedule_file_name == nullptr) return row;
    TextFile* file = open_text_file(schedule_file_name);
    if (file == nullptr) return row;   // removed since start-up: nothing to list
    // A file that grew without end since start-up cannot hold the keys up:
    // one view reads twice what start-up read, and 4 MiB more.
    bound_text_file(file, 2 * schedule_bytes_at_start + (4LL << 20));
    int wanted = (month - 1) * 31 + (day - 1);
    int last_row = last_screen_row();
    char held[LINE_BUFFER_SIZE];   // the line for the last row, if no other follows
    long long left = 0;            // lines for the last row and beyond
    for (int index; (index = next_schedule_entry(file)) >= 0;) {
        if (index != wanted) continue;
        if (row < last_row) list_schedule_text(row++, schedule_text());
        else if (left++ == 0) format_text(held, sizeof held, "%s", schedule_text());
    }
    close_text_file(file);
    if (left == 1) list_schedule_text(row++, held);
    if (left > 1) {
        put_str(locate_seq(LIST_COLUMN, row++));
        format_text(held, sizeof held, "ほか %lld 件", left);
        print_text(" %-45.45s", held);
    }
    return row;
}

}  // namespace

// Shows the calendar screen and moves the cursor on 8, 2, 4, 6, - and +;
// returns 0 at any other key, leaving the redraw to the caller, or
// CALENDAR_REDRAW when the terminal was cleared (a resize, the F1 help).
int calendar_screen() {
    draw_calendar_box();
    bool listed_below_main_screen = false;
    for (;;) {
        month_grid(CALENDAR_GRID_COLUMN, CALENDAR_GRID_ROW, 1);
        int next_row = list_day_entries(cursor_month, cursor_day, LIST_FIRST_ROW);
        listed_below_main_screen = listed_below_main_screen || next_row > MAIN_SCREEN_ROWS + 1;
        flush_output();
        int key = read_calendar_key();
        if (key == KEY_REDRAW) return CALENDAR_REDRAW;
        if (key == KEY_F1) {
            show_calendar_key_help();
            return CALENDAR_REDRAW;   // the main screen below, then this screen as it was
        }
        if (key < 0x100) key = upper_byte(key);
        for (int row = LIST_FIRST_ROW; row < next_row; ++row) {
            put_str(locate_seq(LIST_COLUMN, row));
            print_text("  -  -  -  -  -  -  -  -  -  -  -  ");
        }
        if (!move_cursor(key)) {
            // The main screen's redraw would leave those rows standing.
            if (listed_below_main_screen) clear_screen();
            return 0;
        }
        normalise_cursor();
    }
}

// Lists the day's national holiday in the cursor's year, its anniversary rows,
// then its schedule lines, one per row from row down; returns the row below
// the last one written.
int list_day_entries(int month, int day, int row) {
    put_str(color_seq(0));
    mark_holidays(cursor_year);
    if (const char* name = holiday_name(month, day)) {
        put_str(locate_seq(LIST_COLUMN, row++));
        print_text(" %-45.45s", name);
    }
    for (int i = 0; anniversary_table[i] != nullptr; ++i) {
        const char* entry = anniversary_table[i];
        if (decimal_value(entry + 1) != month || decimal_value(entry + 4) != day) continue;
        put_str(locate_seq(LIST_COLUMN, row++));
        print_text(" %-45.45s", entry + 7);
    }
    if (day_mark(month, day) & MARK_SCHEDULE) row = list_schedule_lines(month, day, row);
    return row;
}

// Puts the cursor on the date of a "yyyy-mm-dd" text and draws its month in
// the main screen's calendar box.
void today_grid(const char* text) {
    cursor_year = decimal_value(text);
    cursor_month = decimal_value(text + 5);
    cursor_day = decimal_value(text + 8);
    month_grid(TODAY_GRID_COLUMN, TODAY_GRID_ROW, 0);
}

// Prints the schedule file's name and the low four mark bits of every day,
// with the holidays of the cursor's year.
void calendar_help() {
    mark_holidays(cursor_year);
    print_text("Calender system\n");
    if (schedule_file_name != nullptr) print_text(" 予定表 = %s\n", shown_text(schedule_file_name));
    else print_text("     予定表のデータは有りません\n");
    // "Raduze" heads the mark dump as it always has; kept on purpose, the
    // dump's readers look for it.
    print_text("Raduze\n");
    print_text("   :");
    for (int day = 1; day <= 31; ++day) print_text(" %1d", day % 10);
    put_crlf();
    for (int month = 1; month <= 12; ++month) {
        print_text(" %2d:", month);
        for (int day = 1; day <= 31; ++day) print_text(" %1x", day_mark(month, day) & 0x0F);
        put_crlf();
    }
}
