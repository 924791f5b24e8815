// Calendar: date arithmetic, the day-mark table and the schedule file, the
// month grid, the calendar screen, the anniversary table and the calendar help.
#pragma once

#include <cstdint>

#include "console/console.h"

// ---- settings read by the month grid (KC= and W=) ----
extern int16_t calendar_colour_1;         // 31 at start
extern int16_t calendar_colour_2;         // 32 at start
extern unsigned char weekly_day_off[8];   // 0 Sunday .. 6 Saturday; 7 unused
extern char* schedule_file_name;          // DF= setting, else "date.dat"; null: none

// ---- date arithmetic ----
extern DateRecord today_record;
extern const char day_labels[];           // 31 two-byte labels
extern const char* label_cursor;
int day_of_week(int year, int month, int day);     // 0 Sunday .. 6 Saturday
int days_in_month(int year, int month);            // month 0 to 14 allowed
char* today_string(char* buffer);                  // "yyyy-mm-dd(ww)", 14 bytes
void put_day_label();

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

// ---- month grid and calendar screen ----
extern int16_t cursor_year;
extern int16_t cursor_month;
extern int16_t cursor_day;
extern const char* const anniversary_table[];   // ends with a null pointer
void month_grid(int column, int row, int tall);
constexpr int CALENDAR_REDRAW = 1;   // the terminal was cleared: draw what lies below, call again
int calendar_screen();
int list_day_entries(int month, int day, int row);
void today_grid(const char* text);
void calendar_help();
