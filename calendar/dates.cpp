// Date arithmetic, today's date as text, and the two-byte day labels.
#include <cstring>

#include "calendar/calendar.h"

DateRecord today_record;

// Thirty-one labels of exactly two bytes: kanji numerals for 1 to 10 (with the
// full-width digit for 8), ASCII digits from 11 on.
const char day_labels[] = "壱弐参四五六七８九拾111213141516171819202122232425262728293031";

namespace {

// January first; days_in_month rewrites February before every read.
unsigned char month_lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
const char weekday_names[] = "日月火水木金土";
const char today_template[] = "0000-00-00(xx)";

// Rounds toward minus infinity, so that years before 1 stay on the same
// Gregorian cycle instead of folding back at zero.
int floor_div(int a, int b) {
    int q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

// The weekday of a Gregorian date, 0 = Sunday to 6 = Saturday; always in range,
// whatever the year.
int day_of_week(int year, int month, int day) {
    if (month < 3) {   // January and February count as months 13 and 14
        month += 12;
        year -= 1;
    }
    int sum = year + floor_div(year, 4) - floor_div(year, 100) + floor_div(year, 400) +
              floor_div(13 * month + 8, 5) + day;
    int weekday = sum % 7;
    return weekday < 0 ? weekday + 7 : weekday;
}

// The length of a month; a month outside 1 to 12 counts on from January of the
// given year (0 is December of the year before, 13 January of the year after).
int days_in_month(int year, int month) {
    int carry = floor_div(month - 1, 12);
    year += carry;
    month -= 12 * carry;
    month_lengths[1] = 28;
    if (year % 4 == 0) month_lengths[1] = 29;
    if (year % 100 == 0) month_lengths[1] = 28;
    if (year % 400 == 0) month_lengths[1] = 29;
    return month_lengths[month - 1];
}

// Writes today as "yyyy-mm-dd(ww)" into buffer[0..13] and returns buffer; no
// terminator is written, the caller keeps a NUL at buffer[14].
char* today_string(char* buffer) {
    memcpy(buffer, today_template, 14);
    read_date(&today_record);
    store_digits(today_record.year, buffer, 4);
    store_digits(today_record.month, buffer + 5, 2);
    store_digits(today_record.day, buffer + 8, 2);
    const char* name = weekday_names + 2 * (today_record.weekday % 7);
    buffer[11] = name[0];
    buffer[12] = name[1];
    return buffer;
}

// Writes the two bytes of day's label.
void put_day_label(int day) {
    const char* label = day_labels + 2 * (day - 1);
    put_char(static_cast<unsigned char>(label[0]));
    put_char(static_cast<unsigned char>(label[1]));
}
