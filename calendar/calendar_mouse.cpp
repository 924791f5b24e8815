// The mouse on the month grids: a day clicked, and the wheel on the calendar
// screen.
#include "calendar/calendar.h"

namespace {

constexpr int CELL_WIDTH = 4;        // lead mark, two-column label, trail mark
constexpr int FIRST_WEEK_ROW = 2;    // below the header and the weekday names

// A mouse report as a key of the calendar screen: the wheel as '-' and '+',
// a left press on a day as KEY_MOUSE with the cursor put there; -1: none.
int calendar_mouse_key() {
    if (!last_mouse.pressed || (last_mouse.button & MOUSE_MOTION) != 0) return -1;
    int button = last_mouse.button & ~MOUSE_MODIFIERS;
    if (button == MOUSE_WHEEL_UP) return '-';
    if (button == MOUSE_WHEEL_DOWN) return '+';
    if (button != MOUSE_LEFT) return -1;
    int day = grid_day_at(CALENDAR_GRID_COLUMN, CALENDAR_GRID_ROW, last_mouse.column - base_column,
                          last_mouse.row - base_row);
    if (day == 0) return -1;
    cursor_day = static_cast<int16_t>(day);
    return KEY_MOUSE;
}

}  // namespace

int grid_day_at(int grid_column, int grid_row, int column, int row) {
    int week = row - grid_row - FIRST_WEEK_ROW;
    int offset = column - grid_column;
    if (week < 0 || offset < 0 || offset >= GRID_WIDTH) return 0;
    int day = week * 7 + offset / CELL_WIDTH - day_of_week(cursor_year, cursor_month, 1) + 1;
    return day >= 1 && day <= days_in_month(cursor_year, cursor_month) ? day : 0;
}

int read_calendar_key() {
    bool wanted = take_mouse_reports(true);
    int key;
    do key = read_key();
    while (key == KEY_MOUSE && (key = calendar_mouse_key()) < 0);
    take_mouse_reports(wanted);
    return key;
}
