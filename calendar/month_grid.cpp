// The month grid: header, weekday row and the weeks of the calendar cursor's month.
#include "calendar/calendar.h"

namespace {

void put_marked(int code, int c) {
    put_str(color_seq(code));
    put_char(c);
    put_str(color_seq(0));
}

bool is_highlighted(int mark, int weekday) {
    return (mark & (MARK_HOLIDAY | MARK_DAY_OFF)) != 0 || weekly_day_off[weekday] == 1;
}

// The selected day stands in braces and shows no marks.
void put_selected_day(int day, bool highlighted) {
    if (highlighted) put_str(color_seq(calendar_colour_1 + 10));
    put_char('{');
    put_day_label(day);
    put_char('}');
    if (highlighted) put_str(color_seq(0));
}

// Lead mark, label, trail mark; the holiday beats the anniversary in front,
// the day off beats the note behind.
void put_day_cell(int day, int mark, bool highlighted) {
    if (mark & MARK_HOLIDAY) put_marked(calendar_colour_1, '"');
    else if (mark & MARK_ANNIVERSARY) put_marked(calendar_colour_2, '.');
    else put_char(' ');
    if (highlighted) put_str(color_seq(calendar_colour_1 + 10));
    put_day_label(day);
    if (highlighted) put_str(color_seq(0));
    if (mark & MARK_DAY_OFF) put_marked(calendar_colour_1, 0xDE);   // half-width voiced mark
    else if (mark & MARK_NOTE) put_marked(calendar_colour_2, '.');
    else put_char(' ');
}

void put_grid_head(int column, int row) {
    put_str(color_seq(0));
    put_str(locate_seq(column, row));
    put_repeat(GRID_WIDTH, ' ');
    put_str(locate_seq(column, row));
    print_text("%04d-%02d-%02d", cursor_year, cursor_month, cursor_day);
    put_str(locate_seq(column, row + 1));
    put_str(" 日  月  火  水  木  金  土 ");
}

}  // namespace

// Draws the cursor's month with its top-left corner at column, row: header,
// weekday row, four to six weeks, then blank rows through row + 7 when tall is
// 1, else through row + 6. The holidays are those of the cursor's year.
void month_grid(int column, int row, int tall) {
    mark_holidays(cursor_year);
    put_grid_head(column, row);
    int current = row + 2;
    put_str(locate_seq(column, current));
    int weekday = day_of_week(cursor_year, cursor_month, 1);
    put_repeat(4 * weekday, ' ');
    int length = days_in_month(cursor_year, cursor_month);
    for (int day = 1; day <= length; ++day) {
        int mark = day_mark(cursor_month, day);
        if (weekday == 7) {
            weekday = 0;
            put_str(locate_seq(column, ++current));
        }
        bool highlighted = is_highlighted(mark, weekday);
        if (day == cursor_day) put_selected_day(day, highlighted);
        else put_day_cell(day, mark, highlighted);
        ++weekday;
    }
    int last = tall == 1 ? row + 7 : row + 6;
    if (last >= current) {   // a sixth week on a short grid leaves nothing to clear
        put_repeat(GRID_WIDTH - 4 * weekday, ' ');
        ++current;
    }
    for (; current <= last; ++current) {
        put_str(locate_seq(column, current));
        put_repeat(GRID_WIDTH, ' ');
    }
}
