// Fuzz target: the schedule file reader with the day listing, the calendar
// help and the month grid.
//
// Input: one byte of switches (bit 0 verbose mode), one byte that picks the
// year of the month grid, then the schedule file. After load_schedule the
// marked days and a few others are listed, the help dumps the table and the
// grid draws the first marked month.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "console/console.h"
#include "fuzz/fuzz_platform.h"
#include "fuzz/fuzz_state.h"

namespace {

char schedule_name[] = "date.dat";
unsigned char built_in_marks[12 * 31];

// The schedule file as its description reads, kept apart from the reader:
// text-mode pieces of at most 99 bytes, each line cut at its line feed (and,
// being a C string, at a NUL byte), fixed columns, month 1-12 and day 1-31.
unsigned char expected_marks[12 * 31];
int expected_lines[12 * 31];   // accepted lines per day

bool is_digit_at(const std::string& line, size_t column) {
    return column < line.size() && line[column] >= '0' && line[column] <= '9';
}

int two_digits(const std::string& line, size_t column) {
    int value = line[column] - '0';
    if (is_digit_at(line, column + 1)) value = value * 10 + line[column + 1] - '0';
    return value;
}

void model_schedule(const uint8_t* data, size_t size) {
    memcpy(expected_marks, built_in_marks, sizeof expected_marks);
    memset(expected_lines, 0, sizeof expected_lines);
    for (const std::string& line : fuzz_text_pieces(data, size)) {
        if (line.size() <= 8) continue;
        if (is_digit_at(line, 0) || !is_digit_at(line, 1) || is_digit_at(line, 5) ||
            !is_digit_at(line, 6) || is_digit_at(line, 8) || !is_digit_at(line, 9) ||
            is_digit_at(line, 11))
            continue;
        // Column 8 and 11 are no digits, so each number has at most two.
        int month = two_digits(line, 6), day = two_digits(line, 9);
        if (month < 1 || month > 12 || day < 1 || day > 31) continue;
        int index = (month - 1) * 31 + (day - 1);
        expected_marks[index] |= MARK_SCHEDULE | (line[0] == '*' ? MARK_DAY_OFF : MARK_NOTE);
        expected_lines[index]++;
    }
}

constexpr unsigned char KNOWN_BITS =
    MARK_NOTE | MARK_DAY_OFF | MARK_ANNIVERSARY | MARK_HOLIDAY | MARK_SCHEDULE;

void check_marks() {
    for (int i = 0; i < 12 * 31; ++i) {
        unsigned char now = day_marks[i], before = built_in_marks[i];
        fuzz_require((now & ~KNOWN_BITS) == 0, "no day-mark bit but 0x01 0x02 0x04 0x08 0x80");
        fuzz_require((now & before) == before, "marks only accumulate");
        fuzz_require((now & (MARK_ANNIVERSARY | MARK_HOLIDAY)) ==
                         (before & (MARK_ANNIVERSARY | MARK_HOLIDAY)),
                     "the schedule sets no holiday or anniversary");
        unsigned char added = now & ~before;
        fuzz_require(added == 0 || (now & MARK_SCHEDULE), "a schedule mark comes with the schedule bit");
        fuzz_require(!(now & MARK_SCHEDULE) || (now & (MARK_NOTE | MARK_DAY_OFF)),
                     "the schedule bit comes with a note or a day off");
    }
}

int anniversaries_on(int month, int day) {
    int count = 0;
    for (int i = 0; anniversary_table[i] != nullptr; ++i) {
        const char* row = anniversary_table[i];
        count += (row[1] - '0') * 10 + (row[2] - '0') == month &&
                 (row[4] - '0') * 10 + (row[5] - '0') == day;
    }
    return count;
}

// Each listed line is a cursor sequence and 46 columns; the schedule file is
// read only for a day with the schedule bit, and then lists each of its lines
// once, down to the screen's last row, which holds the last line or says how
// many more there are.
void check_listing(int month, int day) {
    constexpr int first_row = 15;
    size_t before = fuzz_output().size();
    int rows = list_day_entries(month, day, first_row) - first_row;
    size_t written = fuzz_output().size() - before;
    fuzz_require(written == 5 + static_cast<size_t>(rows) * (8 + 46), "listed lines are 46 columns");
    int other_rows = anniversaries_on(month, day) + (holiday_name(month, day) != nullptr);
    int schedule_rows = rows - other_rows;
    bool in_table = month >= 1 && month <= 12 && day >= 1 && day <= 31;
    int lines = in_table ? expected_lines[(month - 1) * 31 + (day - 1)] : 0;
    int room = last_screen_row() - (first_row + other_rows);   // rows above the last one
    if (room < 0) room = 0;
    int shown = lines <= room + 1 ? lines : room + 1;
    fuzz_require(schedule_rows == shown, "a day lists each of its schedule lines once, as many as fit");
}

// The dump under "Raduze": a heading and 12 rows of 31 hex digits, the low
// four bits of each day.
void check_help() {
    size_t before = fuzz_output().size();
    calendar_help();
    std::string help = fuzz_output().substr(before);
    size_t at = help.find("Raduze\r\n");
    fuzz_require(at != std::string::npos, "the help has its dump");
    at += 8;
    fuzz_require(help.compare(at, 4, "   :") == 0, "the dump's heading");
    at += 4 + 31 * 2 + 2;
    for (int month = 1; month <= 12; ++month) {
        char head[8];
        format_text(head, sizeof head, " %2d:", month);
        fuzz_require(help.compare(at, 4, head) == 0, "a month row of the dump");
        at += 4;
        for (int day = 1; day <= 31; ++day) {
            char cell[3] = {' ', "0123456789abcdef"[day_mark(month, day) & 0x0F], '\0'};
            fuzz_require(help.compare(at, 2, cell) == 0, "the dump shows the low four bits");
            at += 2;
        }
        fuzz_require(help.compare(at, 2, "\r\n") == 0, "a row of the dump ends in CR LF");
        at += 2;
    }
    fuzz_require(at == help.size(), "nothing after the dump");
}

void check_grid(int year, int month) {
    cursor_year = static_cast<int16_t>(year);
    cursor_month = static_cast<int16_t>(month);
    cursor_day = 1;
    month_grid(CALENDAR_GRID_COLUMN, CALENDAR_GRID_ROW, year & 1);
    fuzz_require(holiday_year == year, "the grid shows the holidays of its year");
    for (int i = 0; i < 12 * 31; ++i)
        fuzz_require(((day_marks[i] & MARK_HOLIDAY) != 0) == (holiday_codes[i] != 0),
                     "a holiday bit where the year has a holiday, and only there");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    memcpy(built_in_marks, day_marks, sizeof day_marks);
    fuzz_prepare(schedule_name);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    fuzz_begin_input(1 << 24, data[0] & 1);
    int year = 1900 + data[1] * 2;
    fuzz_write_file(schedule_name, data + 2, size - 2);
    schedule_file_name = schedule_name;

    fuzz_require(load_schedule() == 0, "an existing schedule file loads");
    fuzz_require(schedule_file_name == schedule_name, "the name stays set");
    check_marks();
    model_schedule(data + 2, size - 2);
    fuzz_require(memcmp(day_marks, expected_marks, sizeof day_marks) == 0,
                 "the marks are those the file's lines give");

    // Every marked day would read the file 372 times over; the first few do.
    int listed = 0, first_month = 1;
    for (int i = 0; i < 12 * 31 && listed < 6; ++i) {
        if (!(day_marks[i] & MARK_SCHEDULE)) continue;
        if (listed++ == 0) first_month = i / 31 + 1;
        check_listing(i / 31 + 1, i % 31 + 1);
    }
    cursor_year = static_cast<int16_t>(year);   // the listings name this year's holidays
    check_listing(1, 1);
    check_listing(data[1] % 14, data[0] % 33);   // month 0 and 13, day 0 and 32 too
    check_help();
    check_grid(year, first_month);
    fuzz_require(!fuzz_output_cut(), "output within the limit");

    fuzz_end_input();
    return 0;
}
