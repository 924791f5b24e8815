// The day-mark table, the calendar settings, and the schedule file reader.
#include <cstring>

#include "calendar/calendar.h"

int16_t calendar_colour_1 = 31;   // red; the highlight uses its background 41
int16_t calendar_colour_2 = 32;   // green
unsigned char weekly_day_off[8] = {};
char* schedule_file_name = nullptr;
long long schedule_bytes_at_start = 0;

// Built-in marks, one row of 31 days per month: 4 on the anniversaries. The
// holiday bits are those of one year at a time (mark_holidays).
unsigned char day_marks[12 * 31] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // Jan
    0, 0, 4, 4, 0, 0, 4, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // Feb
    0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // Mar
    4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // Apr
    4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // May
    0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // Jun
    0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // Jul
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // Aug
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // Sep
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // Oct
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // Nov
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4, 0, 0, 0, 0, 0, 4,  // Dec
};

namespace {

constexpr int READ_LIMIT = 100;   // one read: at most 99 bytes, the rest comes next

// A column past the end of the text is a non-digit; nothing beyond the NUL is read.
bool digit_at(const char* text, size_t length, size_t column) {
    return column < length && digit_value(text + column) >= 0;
}

// The first column of the line buffer, tested in the order 0, 1, 5, 6, 8,
// 9, 11, that breaks the layout of a schedule line; -1 when none does.
int failing_column() {
    static const size_t columns[] = {0, 1, 5, 6, 8, 9, 11};
    static const bool wants_digit[] = {false, true, false, true, false, true, false};
    size_t length = strnlen(line_buffer, LINE_BUFFER_SIZE);
    for (int i = 0; i < 7; ++i) {
        if (digit_at(line_buffer, length, columns[i]) != wants_digit[i]) return static_cast<int>(columns[i]);
    }
    return -1;
}

// The verdict on the line in the line buffer, its day-mark index when it counts.
void judge_line(ScheduleLine* line) {
    line->line_end = strchr(line_buffer, '\n') != nullptr;
    cut_at_newline(line_buffer);
    line->index = -1;
    line->column = -1;
    line->verdict = SCHEDULE_SHORT;
    if (strlen(line_buffer) <= 8) return;
    line->verdict = SCHEDULE_LAYOUT;
    if ((line->column = failing_column()) >= 0) return;
    int month = decimal_value(line_buffer + 6);
    int day = decimal_value(line_buffer + 9);
    line->verdict = month < 1 || month > 12 ? SCHEDULE_MONTH : day < 1 || day > 31 ? SCHEDULE_DAY : SCHEDULE_ACCEPTED;
    if (line->verdict == SCHEDULE_ACCEPTED) line->index = (month - 1) * 31 + (day - 1);
}

}  // namespace

bool read_schedule_line(TextFile* file, ScheduleLine* line) {
    if (read_text_line(line_buffer, READ_LIMIT, file) == nullptr) return false;
    neutralise_controls(line_buffer);
    judge_line(line);
    return true;
}

// Reads lines of file into the line buffer until one has the schedule layout and
// a valid month and day; returns its day-mark index, or -1 at the end of the file.
int next_schedule_entry(TextFile* file) {
    ScheduleLine line;
    while (read_schedule_line(file, &line)) {
        if (line.verdict == SCHEDULE_ACCEPTED) return line.index;
    }
    return -1;
}

// 1 when the line buffer holds the fixed columns of a schedule line (flag, year,
// month, day and their separators), -1 otherwise.
int check_schedule_line() { return failing_column() < 0 ? 1 : -1; }

// ORs the marks of every accepted line of the schedule file into the table.
// -1 when the name finds nothing (the name is then cleared), otherwise 0, also
// when the file cannot be read.
int load_schedule() {
    if (schedule_file_name == nullptr ||
        find_file(schedule_file_name, FILE_ATTRIBUTE_DIRECTORY) != 0) {
        if (verbose_flag) print_text("\n DATE file is disappear !\n");
        schedule_file_name = nullptr;
        return -1;
    }
    TextFile* file = open_text_file(schedule_file_name);
    if (file != nullptr) {
        for (int index; (index = next_schedule_entry(file)) >= 0;) {
            if (verbose_flag) put_line(line_buffer);
            day_marks[index] |= MARK_SCHEDULE | (line_buffer[0] == '*' ? MARK_DAY_OFF : MARK_NOTE);
        }
        schedule_bytes_at_start = text_file_position(file);
        close_text_file(file);
    }
    if (verbose_flag) print_text("\n .. end\n");
    return 0;
}

// The mark byte of a day, 0 to 255; 0 for a month or day outside the table.
int day_mark(int month, int day) {
    if (month < 1 || month > 12 || day < 1 || day > 31) return 0;
    return day_marks[(month - 1) * 31 + (day - 1)];
}
