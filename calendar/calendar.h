// Calendar: date arithmetic, the day-mark table and the schedule file, the
// month grid, the calendar screen, the anniversary table and the calendar help.
#pragma once

#include <cstdint>

#include "console/console.h"

// ---- settings read by the month grid (KC= and W=) ----
extern int16_t calendar_colour_1;         // 31 at start
extern int16_t calendar_colour_2;         // 32 at start
extern unsigned char weekly_day_off[8];   // 0 Sunday .. 6 Saturday; 7 unused
extern long long schedule_bytes_at_start;  // what load_schedule read
extern char* schedule_file_name;          // DF= setting, else "date.dat"; null: none

// ---- date arithmetic ----
extern DateRecord today_record;
extern const char day_labels[];           // 31 two-byte labels
int day_of_week(int year, int month, int day);     // 0 Sunday .. 6 Saturday
int days_in_month(int year, int month);            // month 0 to 14 allowed
char* today_string(char* buffer);                  // "yyyy-mm-dd(ww)", 14 bytes
void put_day_label(int day);                       // day 1 to 31

// ---- day marks and the schedule file ----
constexpr unsigned char MARK_NOTE = 0x01;
constexpr unsigned char MARK_DAY_OFF = 0x02;
constexpr unsigned char MARK_ANNIVERSARY = 0x04;
constexpr unsigned char MARK_HOLIDAY = 0x08;
constexpr unsigned char MARK_SCHEDULE = 0x80;
extern unsigned char day_marks[12 * 31];   // (month - 1) * 31 + (day - 1)
int load_schedule();            // 0, or -1 when the schedule file is not found
int check_schedule_line();      // 1 when the line buffer has the schedule layout, else -1
int day_mark(int month, int day);
// Reads the next line of file that counts as a schedule entry into the line
// buffer and returns its day-mark index; -1 at the end of the file.
int next_schedule_entry(TextFile* file);
// What the schedule file's reader made of one line (a piece of at most 99
// bytes), for a check of the file.
constexpr int SCHEDULE_ACCEPTED = 0;
constexpr int SCHEDULE_SHORT = 1;    // 8 bytes or less
constexpr int SCHEDULE_LAYOUT = 2;   // column breaks the fixed columns
constexpr int SCHEDULE_MONTH = 3;    // the month is not 1 to 12
constexpr int SCHEDULE_DAY = 4;      // the day is not 1 to 31
struct ScheduleLine {
    int verdict;
    int index;       // the day-mark index of an accepted line, else -1
    int column;      // SCHEDULE_LAYOUT: the first column that fails, from 0
    bool line_end;   // the piece ended its line
};
// The next piece of file, as next_schedule_entry reads it, into the line
// buffer and judged; false at the end of the file.
bool read_schedule_line(TextFile* file, ScheduleLine* line);

// ---- national holidays ----
constexpr int HOLIDAY_FIRST_YEAR = 1948;   // the Act on National Holidays, 20 July 1948
constexpr int HOLIDAY_LAST_YEAR = 2150;    // the equinox approximation's last year
extern int holiday_year;                   // whose holidays day_marks and holiday_codes hold
extern unsigned char holiday_codes[12 * 31];   // same index as day_marks; 0: no holiday
// The holidays of year, one name per day-mark index, null where none; none at
// all outside HOLIDAY_FIRST_YEAR to HOLIDAY_LAST_YEAR.
void year_holidays(int year, const char* names[12 * 31]);
// Makes the holiday bits of day_marks and holiday_codes those of year.
void mark_holidays(int year);
const char* holiday_name(int month, int day);   // of holiday_year; null: none

// ---- month grid and calendar screen ----
// Positions, relative to the base point.
constexpr int GRID_WIDTH = 28;            // seven cells of four columns
constexpr int TODAY_GRID_COLUMN = 43;     // the main screen's lower right box
constexpr int TODAY_GRID_ROW = 13;
constexpr int CALENDAR_BOX_COLUMN = 2;    // the calendar screen's box, 34 columns
constexpr int CALENDAR_BOX_WIDTH = 34;
constexpr int CALENDAR_TITLE_ROW = 3;
constexpr int CALENDAR_BOTTOM_ROW = 12;
constexpr int CALENDAR_GRID_COLUMN = 5;
constexpr int CALENDAR_GRID_ROW = 4;
constexpr int LIST_COLUMN = 2;            // the day's entries, one per row
constexpr int LIST_FIRST_ROW = 15;
constexpr int LIST_TEXT_WIDTH = 45;       // after one leading byte
constexpr int LIST_BLANK_WIDTH = 35;      // the dash line over a listed row
constexpr int MAIN_SCREEN_ROWS = 20;      // what the main screen redraws when the calendar ends

extern int16_t cursor_year;
extern int16_t cursor_month;
extern int16_t cursor_day;
extern const char* const anniversary_table[];   // ends with a null pointer
void month_grid(int column, int row, int tall);
constexpr int CALENDAR_REDRAW = 1;   // the terminal was cleared: draw what lies below, call again
int calendar_screen();
// The day of the cursor's month under a screen position (base point taken
// off) of a month grid drawn at grid_column, grid_row; 0 for none.
int grid_day_at(int grid_column, int grid_row, int column, int row);
// The calendar screen's next key: a mouse report as the move it makes (the
// wheel as '-' and '+'; a day clicked as KEY_MOUSE, the cursor put on it);
// the rest of the mouse's reports are passed over.
int read_calendar_key();
int list_day_entries(int month, int day, int row);
void today_grid(const char* text);
void calendar_help();
// F1 on the calendar screen: its keys until a key; leaves the screen cleared.
void show_calendar_key_help();
