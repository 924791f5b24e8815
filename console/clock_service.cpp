// Clock and calendar of the system, as local time.
#include "console/console.h"

namespace {
int last_second_read = -1;   // the second of the latest read_time, -1 before it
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
    // A second that began after the caller looked must not be slept through.
    if (last_second_read >= 0 && time.seconds != last_second_read) return 0;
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
