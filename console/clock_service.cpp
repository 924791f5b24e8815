// Clock and calendar of the system, as local time.
#include "console/console.h"

int last_second_read = -1;

void fill_clock_records(const struct tm& t, int milliseconds, DateRecord* date,
                        TimeRecord* time) {
    date->year = static_cast<uint16_t>(t.tm_year + 1900);
    date->month = static_cast<uint16_t>(t.tm_mon + 1);
    date->day = static_cast<uint16_t>(t.tm_mday);
    date->weekday = static_cast<uint16_t>(t.tm_wday);
    time->hours = static_cast<uint8_t>(t.tm_hour);
    time->minutes = static_cast<uint8_t>(t.tm_min);
    time->seconds = static_cast<uint8_t>(t.tm_sec > 59 ? 59 : t.tm_sec);   // no leap second
    time->hundredths = static_cast<uint8_t>(milliseconds / 10);
}

void read_time(TimeRecord* record) {
    DateRecord date;
    int milliseconds = 0;
    platform_clock(&date, record, &milliseconds);
    last_second_read = record->seconds;
}

int milliseconds_to_next_second() {
    DateRecord date;
    TimeRecord time;
    int milliseconds = 0;
    platform_clock(&date, &time, &milliseconds);
    // Before any read_time the second of this reading counts as seen, so a
    // caller that waits again finds the boundary passed.
    if (last_second_read < 0) last_second_read = time.seconds;
    // A second that began after the caller looked must not be slept through.
    if (time.seconds != last_second_read) return 0;
    // One millisecond past the boundary, so the wake-up finds the new second.
    return 1000 - milliseconds + 1;
}

char* time_string(char* buffer) {
    static const char TEMPLATE[] = "00:00:00.00";
    for (int i = 0; i < 11; i++) buffer[i] = TEMPLATE[i];
    TimeRecord time;
    read_time(&time);
    store_digits(time.hours, buffer, 2);
    store_digits(time.minutes, buffer + 3, 2);
    store_digits(time.seconds, buffer + 6, 2);
    store_digits(time.hundredths, buffer + 9, 2);
    return buffer;
}

void read_date(DateRecord* record) {
    TimeRecord time;
    int milliseconds = 0;
    platform_clock(record, &time, &milliseconds);
}
